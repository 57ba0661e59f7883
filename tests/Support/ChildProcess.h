#pragma once
// The program's own process in a test: waiting for it while it runs, and stopping it the way
// the system does (SIGTERM, then SIGKILL after 10 s).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qb::test {

// Polls every 0.1 s, at most `seconds`, until the process ends or `until` holds. Answers
// whether it is still running (its status is then untouched).
inline bool keepsRunning(pid_t child, int& status, double seconds, const std::function<bool()>& until = nullptr) {
    for (int i = 0; i < int(seconds * 10); ++i) {
        if (until && until()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (::waitpid(child, &status, WNOHANG) != 0) return false;
    }
    return true;
}

// Sends SIGTERM and expects the process to quit with status 0 within 10 s; kills it otherwise.
inline void expectQuitsOnSIGTERM(pid_t child) {
    int status = 0;
    ::kill(child, SIGTERM);
    if (keepsRunning(child, status, 10)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << "the program did not quit within 10 s";
        return;
    }
    EXPECT_TRUE(WIFEXITED(status)) << "the program crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace qb::test
