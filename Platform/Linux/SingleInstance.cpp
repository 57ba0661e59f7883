#include "Platform/Linux/SingleInstance.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace qb {

namespace {

constexpr char kAnswer[] = "shown\n";

std::optional<sockaddr_un> address(const std::filesystem::path& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string& p = path.native();
    if (p.size() + 1 > sizeof(a.sun_path)) return std::nullopt;
    std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
    return a;
}

// FNV-1a: the same name for the same folder in every copy and build.
std::string folderKey(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Asks the copy that listens on the socket to show itself; true once it answered.
bool askToShow(const std::filesystem::path& socket, std::chrono::steady_clock::time_point deadline) {
    auto to = address(socket);
    if (!to) return false;
    for (;;) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*to), sizeof *to) == 0) {
            std::string got;
            char buffer[16];
            while (got.size() < sizeof kAnswer - 1) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                  std::chrono::steady_clock::now());
                pollfd p{fd, POLLIN, 0};
                if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
                ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                got.append(buffer, size_t(n));
            }
            ::close(fd);
            return got == kAnswer;
        }
        const int error = errno;
        ::close(fd);
        // The first copy takes its lock a moment before it listens: look again until the wait
        // is over.
        if ((error != ENOENT && error != ECONNREFUSED) || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

std::filesystem::path SingleInstance::socketPath(const std::filesystem::path& folder) {
    auto beside = folder / "Quorbelle.socket";
    if (address(beside)) return beside;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path base = runtime && *runtime ? std::filesystem::path(runtime)
                                                     : std::filesystem::temp_directory_path();
    return base / ("quorbelle-" + std::to_string(::getuid()) + "-" + folderKey(folder.native()) + ".socket");
}

SingleInstance::Start SingleInstance::start(const std::filesystem::path& folder, double answerWait) {
    Start start;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto lockPath = folder / kLockName;
    int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (lock < 0) {
        start.problem = "couldn’t open " + lockPath.string() + ": " + std::strerror(errno);
        return start;
    }
    const auto socket = socketPath(folder);
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(lock);
        if (why != EWOULDBLOCK) {
            start.problem = "couldn’t lock " + lockPath.string() + ": " + std::strerror(why);
            return start;
        }
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(answerWait));
        start.outcome = askToShow(socket, deadline) ? Outcome::handedOver : Outcome::unanswered;
        return start;
    }
    // The lock is ours: a socket left by a copy that ended without removing it is stale.
    int listener = -1;
    if (auto at = address(socket)) {
        ::unlink(socket.c_str());
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener >= 0 && (::bind(listener, reinterpret_cast<const sockaddr*>(&*at), sizeof *at) != 0 ||
                              ::listen(listener, 8) != 0)) {
            ::close(listener);
            listener = -1;
        }
    }
    start.outcome = Outcome::first;
    start.instance.reset(new SingleInstance(lock, listener, listener >= 0 ? socket : std::filesystem::path()));
    return start;
}

SingleInstance::~SingleInstance() {
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(socket_.c_str());
    }
    // The lock file stays: removing it could let two copies lock two different files.
    if (lock_ >= 0) ::close(lock_);
}

void SingleInstance::serve(const std::function<void()>& show) {
    if (listener_ < 0) return;
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        if (show) show();
        // A later start that gave up waiting is gone: nothing to tell it.
        [[maybe_unused]] auto n = ::send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
    }
}

} // namespace qb
