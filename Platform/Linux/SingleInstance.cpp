#include "Platform/Linux/SingleInstance.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kAnswer[] = "shown\n";
// What the holder of the private lock writes in it once it knows whether later starts can
// reach it; empty while it starts.
constexpr char kListening[] = "listening\n";
constexpr char kNoSocket[] = "no socket\n";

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

// The name both locks and the socket are known by: the folder as the system resolves it, so
// that two ways of writing it lead to the same copy.
std::string keyOf(const std::filesystem::path& folder) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(folder, error);
    return folderKey(error ? folder.native() : resolved.native());
}

// A folder in which no other user can make, replace or answer anything.
bool isPrivate(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::string describe(const std::filesystem::path& path, const std::string& what, int error) {
    return "couldn’t " + what + " " + path.string() + ": " + std::strerror(error);
}

int openLockFile(const std::filesystem::path& path, std::string& problem) {
    // Never through a link: a link (or a link to nothing) at the name would have the lock
    // taken, or a file made, somewhere else.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        problem = describe(path, "open", errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = "couldn’t use " + path.string() + ": it isn’t a regular file";
        return -1;
    }
    return fd;
}

// What the holder of the private lock wrote in it.
std::string statusOf(int lock) {
    char buffer[32];
    ssize_t n = ::pread(lock, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

void writeStatus(int lock, const char* status) {
    if (::ftruncate(lock, 0) != 0) return;
    [[maybe_unused]] auto n = ::pwrite(lock, status, std::strlen(status), 0);
}

// The user the far end of a connected Unix socket belongs to.
std::optional<uid_t> peerUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
    return credentials.uid;
}

// Asks the copy that listens on the socket to show itself; true once it answered. Says why
// not otherwise.
bool askToShow(const std::filesystem::path& socket, Clock::time_point deadline, std::string& problem) {
    auto to = address(socket);
    if (!to) {
        problem = "its socket’s path is too long: " + socket.string();
        return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        problem = std::string("couldn’t make a socket: ") + std::strerror(errno);
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*to), sizeof *to) != 0) {
        problem = describe(socket, "connect to", errno);
        ::close(fd);
        return false;
    }
    // Only a copy of this user's may say it showed itself.
    if (peerUser(fd) != ::geteuid()) {
        problem = socket.string() + " is answered by another user";
        ::close(fd);
        return false;
    }
    std::string got;
    char buffer[16];
    while (got.size() < sizeof kAnswer - 1) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    ::close(fd);
    if (got == kAnswer) return true;
    problem = "it did not answer";
    return false;
}

// Hands over to the copy that holds the private lock; its socket lies beside the lock.
SingleInstance::Outcome handOver(int lock, const std::filesystem::path& socket, Clock::time_point deadline,
                                 std::string& problem) {
    for (;;) {
        const std::string status = statusOf(lock);
        if (status == kListening)
            return askToShow(socket, deadline, problem) ? SingleInstance::Outcome::handedOver
                                                        : SingleInstance::Outcome::unanswered;
        if (status == kNoSocket) {
            problem = "it could not make its socket for later starts";
            return SingleInstance::Outcome::unanswered;
        }
        // It has the lock and is a few calls away from saying where it listens.
        if (Clock::now() >= deadline) {
            problem = "it did not get as far as listening";
            return SingleInstance::Outcome::unanswered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Listens on the socket; -1 with the reason when it cannot.
int listenOn(const std::filesystem::path& socket, std::string& problem) {
    auto at = address(socket);
    if (!at) {
        problem = "couldn’t listen for later starts: the socket’s path is too long: " + socket.string();
        return -1;
    }
    // The lock is ours: a socket left by a copy that ended without removing it is stale.
    ::unlink(socket.c_str());
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        problem = std::string("couldn’t listen for later starts: ") + std::strerror(errno);
        return -1;
    }
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&*at), sizeof *at) != 0 || ::listen(listener, 8) != 0) {
        problem = describe(socket, "listen for later starts on", errno);
        ::close(listener);
        return -1;
    }
    return listener;
}

} // namespace

Result<std::filesystem::path> SingleInstance::privateFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && isPrivate(st)) return std::filesystem::path(runtime);
    }
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) temporary = "/tmp";
    const auto own = temporary / ("quorbelle-" + std::to_string(::geteuid()));
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return Result<std::filesystem::path>::failure(describe(own, "make", errno));
    // Whoever made it, it is used only as this user's alone: never through a link, never one
    // another user can write in.
    struct stat st {};
    if (::lstat(own.c_str(), &st) != 0) return Result<std::filesystem::path>::failure(describe(own, "look at", errno));
    if (!isPrivate(st))
        return Result<std::filesystem::path>::failure(own.string() +
                                                      " isn’t a folder of this user’s that only they can use");
    return own;
}

Result<std::filesystem::path> SingleInstance::socketPath(const std::filesystem::path& folder) {
    auto base = privateFolder();
    if (!base) return base.error();
    return *base / ("quorbelle-" + keyOf(folder) + ".socket");
}

SingleInstance::Start SingleInstance::start(const std::filesystem::path& folder, double answerWait) {
    Start start;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(answerWait));
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    // The private lock first: while one copy holds it, no other gets further than here.
    std::string privateProblem;
    int privateLock = -1;
    std::filesystem::path socket;
    if (auto base = privateFolder(); !base) {
        privateProblem = base.error().description;
    } else {
        const std::string key = keyOf(folder);
        socket = *base / ("quorbelle-" + key + ".socket");
        const auto lockPath = *base / ("quorbelle-" + key + ".lock");
        privateLock = openLockFile(lockPath, privateProblem);
        if (privateLock >= 0 && ::flock(privateLock, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            if (why == EWOULDBLOCK) {
                start.outcome = handOver(privateLock, socket, deadline, start.problem);
                ::close(privateLock);
                return start;
            }
            privateProblem = describe(lockPath, "lock", why);
            ::close(privateLock);
            privateLock = -1;
        }
        // What a copy that ended without cleaning up said is no longer true.
        if (privateLock >= 0) writeStatus(privateLock, "");
    }

    const auto lockPath = folder / kLockName;
    std::string fileProblem;
    int fileLock = openLockFile(lockPath, fileProblem);
    if (fileLock >= 0 && ::flock(fileLock, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fileLock);
        fileLock = -1;
        if (why == EWOULDBLOCK) {
            // Held by a copy that does not hold the private lock this copy took: its socket is
            // not where this copy looks.
            if (privateLock >= 0) ::close(privateLock);
            start.outcome = Outcome::unanswered;
            start.problem = privateLock >= 0 ? "it keeps its socket in another runtime folder"
                                             : "there is no private folder to reach it through (" + privateProblem + ")";
            return start;
        }
        fileProblem = describe(lockPath, "lock", why);
    }

    if (fileLock < 0 && privateLock < 0) {
        start.problem = fileProblem + "; " + privateProblem;
        return start;
    }
    if (fileLock < 0) start.notes.push_back(fileProblem + " (the lock in " + socket.parent_path().string() + " holds)");
    int listener = -1;
    if (privateLock < 0) {
        start.notes.push_back("later starts cannot reach this copy: " + privateProblem);
    } else {
        std::string problem;
        listener = listenOn(socket, problem);
        if (listener < 0) start.notes.push_back(problem + " (later starts are told that they cannot reach this copy)");
        writeStatus(privateLock, listener >= 0 ? kListening : kNoSocket);
    }
    start.outcome = Outcome::first;
    start.instance.reset(
        new SingleInstance(fileLock, privateLock, listener, listener >= 0 ? socket : std::filesystem::path()));
    return start;
}

SingleInstance::~SingleInstance() {
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(socket_.c_str());
    }
    // The lock files stay: removing one could let two copies lock two different files.
    if (privateLock_ >= 0) {
        writeStatus(privateLock_, "");
        ::close(privateLock_);
    }
    if (fileLock_ >= 0) ::close(fileLock_);
}

void SingleInstance::serve(const std::function<void()>& show) {
    if (listener_ < 0) return;
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        if (peerUser(fd) != ::geteuid()) {
            ::close(fd);
            continue;
        }
        if (show) show();
        // A later start that gave up waiting is gone: nothing to tell it.
        [[maybe_unused]] auto n = ::send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
    }
}

} // namespace qb
