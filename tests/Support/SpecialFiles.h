#pragma once
// Files that are not plain files, as a user's settings folder may hold them: a named pipe,
// links to devices, a huge sparse file. A read that waits on a pipe is released, so a test
// of it fails instead of hanging.
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::test {

inline bool makeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// A regular file of the given size that takes no room on disk.
inline bool makeSparseFile(const std::filesystem::path& path, off_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

// Runs the work on another thread and waits for it; false when it was still waiting after
// the time, in which case the pipe is opened for writing and closed so that the work ends.
inline bool finishesWithin(std::chrono::milliseconds limit, const std::filesystem::path& pipe,
                           const std::function<void()>& work) {
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(limit) == std::future_status::ready) return true;
    int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    done.wait();
    return false;
}

} // namespace qb::test
