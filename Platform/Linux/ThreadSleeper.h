#pragma once
// Waits for real, blocking the calling thread (a background queue's, never the main one).
#include "Platform/SyntheticInput.h"

#include <chrono>
#include <thread>

namespace qb {

class ThreadSleeper : public Sleeper {
public:
    void sleep(double seconds) override {
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
};

} // namespace qb
