#include "Platform/Linux/LinuxFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qb {

namespace fserror {
namespace {
std::string quoted(const fs::path& p) { return "“" + p.filename().string() + "”"; }
std::string folderOf(const fs::path& p) { return quoted(p.parent_path()); }
} // namespace

std::string readFailed(const fs::path& path, int err) {
    std::string base = "The file " + quoted(path) + " couldn’t be opened";
    switch (err) {
    case ENOENT: return base + " because there is no such file.";
    case EACCES:
    case EPERM: return base + " because you don’t have permission to view it.";
    case EISDIR: return base + " because it is a folder.";
    case ENODEV: return base + " because it isn’t a regular file.";
    case EFBIG: return base + " because it is too large.";
    case ELOOP: return base + " because its links lead in a circle.";
    default: return base + ". (" + std::strerror(err) + ")";
    }
}

std::string createFailed(const fs::path& path, int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return "You don’t have permission to save the file " + quoted(path) + " in the folder " + folderOf(path) + ".";
    case EEXIST:
    case ENOTDIR:
        return "The file " + quoted(path) + " couldn’t be saved because a file with the same name already exists.";
    case ENOSPC: return "The file " + quoted(path) + " couldn’t be saved because there isn’t enough space.";
    default:
        return "The file " + quoted(path) + " couldn’t be saved in the folder " + folderOf(path) + ". (" +
               std::strerror(err) + ")";
    }
}

std::string writeFailed(const fs::path& path, int err) {
    switch (err) {
    case EISDIR: return "The file " + quoted(path) + " couldn’t be saved because what is there isn’t a regular file.";
    case ELOOP: return "The file " + quoted(path) + " couldn’t be saved because its links lead in a circle.";
    case ENOENT: return "The folder " + folderOf(path) + " doesn’t exist.";
    case EACCES:
    case EPERM:
    case EROFS:
        return "You don’t have permission to save the file " + quoted(path) + " in the folder " + folderOf(path) + ".";
    case ENOSPC: return "The file " + quoted(path) + " couldn’t be saved because there isn’t enough space.";
    default:
        return "The file " + quoted(path) + " couldn’t be saved in the folder " + folderOf(path) + ". (" +
               std::strerror(err) + ")";
    }
}

std::string removeFailed(const fs::path& path, int err) {
    switch (err) {
    case ENOENT: return quoted(path) + " couldn’t be removed because there is no such file.";
    case EACCES:
    case EPERM:
    case EROFS: return quoted(path) + " couldn’t be removed because you don’t have permission to access it.";
    case EISDIR: return quoted(path) + " couldn’t be removed because it isn’t a file.";
    default: return quoted(path) + " couldn’t be removed. (" + std::strerror(err) + ")";
    }
}

std::string moveFailed(const fs::path& from, const fs::path& to, int err) {
    std::string base = quoted(from) + " couldn’t be moved to " + folderOf(to);
    switch (err) {
    case ENOENT: return quoted(from) + " couldn’t be moved because there is no such file.";
    case EEXIST:
    case ENOTEMPTY: return base + " because an item with the same name already exists.";
    case EACCES:
    case EPERM:
    case EROFS: return base + " because you don’t have permission to access it.";
    default: return base + ". (" + std::strerror(err) + ")";
    }
}
} // namespace fserror

LinuxFileSystem::LinuxFileSystem() : applicationSupport_(environmentDataHome()), home_(environmentHome()) {}

LinuxFileSystem::LinuxFileSystem(std::optional<fs::path> applicationSupport, fs::path home)
    : applicationSupport_(std::move(applicationSupport)), home_(std::move(home)) {}

fs::path LinuxFileSystem::environmentHome() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::optional<fs::path> LinuxFileSystem::environmentDataHome() {
    // Relative values are invalid by the XDG rule and are ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x);
    return environmentHome() / ".local" / "share";
}

std::optional<fs::path> LinuxFileSystem::applicationSupportDirectory() { return applicationSupport_; }

fs::path LinuxFileSystem::homeDirectory() { return home_; }

Result<std::string> LinuxFileSystem::readFile(const fs::path& path) {
    auto fail = [&](int err) { return Result<std::string>::failure(fserror::readFailed(path, err)); };
    // Look before opening: opening a device can have effects of its own, and opening a pipe
    // waits for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(ENODEV);
    // Without blocking, in case something else took the name since the look.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(errno);
    auto failClosing = [&](int err) {
        ::close(fd);
        return fail(err);
    };
    if (::fstat(fd, &st) != 0) return failClosing(errno);
    if (S_ISDIR(st.st_mode)) return failClosing(EISDIR);
    if (!S_ISREG(st.st_mode)) return failClosing(ENODEV);
    if (uint64_t(st.st_size) > kMaxReadBytes) return failClosing(EFBIG);
    std::string out;
    out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failClosing(errno);
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        // A file that grows while it is read is held to the same limit.
        if (out.size() > kMaxReadBytes) return failClosing(EFBIG);
    }
    ::close(fd);
    return out;
}

Status LinuxFileSystem::createDirectories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        // Name the first folder on the way that could not be made.
        fs::path failing = path;
        while (failing.has_parent_path() && failing.parent_path() != failing &&
               !fs::exists(failing.parent_path()))
            failing = failing.parent_path();
        return Status::failure(fserror::createFailed(failing, ec.value()));
    }
    if (!fs::is_directory(path)) return Status::failure(fserror::createFailed(path, EEXIST));
    return Status::success();
}

namespace {
// The file a save replaces: the last of a chain of links (the path itself when it is no
// link), so that a settings file kept elsewhere through a link stays linked.
Result<fs::path> finalTarget(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) return current;  // nothing there (a link to nothing: see below)
            return Result<fs::path>::failure(fserror::writeFailed(path, errno));
        }
        if (!S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        fs::path next = fs::read_symlink(current, ec);
        if (ec) return Result<fs::path>::failure(fserror::writeFailed(path, ec.value()));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return Result<fs::path>::failure(fserror::writeFailed(path, ELOOP));
}

// The file a save of the path replaces, with what is there now (none when nothing is), or
// why it must stay as it is.
struct Replaced {
    fs::path target;
    std::optional<struct stat> now;
};

Result<Replaced> replacedBySave(const fs::path& path) {
    auto resolved = finalTarget(path);
    if (!resolved) return resolved.error();
    Replaced r{*resolved, std::nullopt};
    const bool throughLink = r.target != path;
    struct stat st {};
    if (::stat(r.target.c_str(), &st) != 0) {
        // A save through a link to nothing would make the file wherever the link points, in
        // a folder that may be another user's: only an existing file is written through a link.
        if (throughLink)
            return Error{"The file “" + path.filename().string() + "” couldn’t be saved because its link leads to nothing."};
        return r;
    }
    // Only a regular file gives way: a folder, a pipe or a device at the name is the user's.
    if (!S_ISREG(st.st_mode)) return Error{fserror::writeFailed(path, EISDIR)};
    // Renaming over another user's file (in a shared folder a link leads to) would take it
    // over, its owner and its access lists lost.
    if (throughLink && st.st_uid != ::geteuid())
        return Error{"The file “" + path.filename().string() +
                     "” couldn’t be saved because its link leads to another user’s file."};
    r.now = st;
    return r;
}

fs::path folderOfFile(const fs::path& file) {
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}
} // namespace

bool LinuxFileSystem::sync(int fd) { return ::fsync(fd) == 0; }

Status LinuxFileSystem::replaceable(const fs::path& path) {
    auto replaced = replacedBySave(path);
    return replaced ? Status::success() : Status(replaced.error());
}

std::optional<fs::path> LinuxFileSystem::linkTarget(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    auto resolved = finalTarget(path);
    if (!resolved) return std::nullopt;
    return *resolved;
}

Status LinuxFileSystem::writeAtomically(const fs::path& path, const std::string& bytes) {
    auto replaced = replacedBySave(path);
    if (!replaced) return Status(replaced.error());
    const fs::path& target = replaced->target;
    const bool exists = replaced->now.has_value();
    // A temporary file in the target's folder, renamed over the target, so a reader sees
    // either the old file or the whole new one.
    const fs::path dir = folderOfFile(target);
    // Failures name the folder where the file is written, which for a link is not the
    // folder of its name.
    auto failure = [&](int err) { return Status::failure(fserror::writeFailed(dir / path.filename(), err)); };
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return failure(errno);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return failure(err);
    };
    // Keep the permissions of the file being replaced, but never lock its owner out: a file
    // saved over a mode-000 file must read at the next start. A new file is private.
    const mode_t mode = exists ? ((replaced->now->st_mode & 0777) | S_IRUSR | S_IWUSR) : 0600;
    if (::fchmod(fd, mode) != 0) return fail(errno);
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        off += static_cast<size_t>(n);
    }
    if (!sync(fd)) return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        return failure(err);
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        struct stat st {};
        if (err == ENOENT && ::stat(dir.c_str(), &st) == 0)
            // Another copy of the program, starting, took it for the leftover of an
            // interrupted save.
            return Status::failure("The file “" + path.filename().string() +
                                   "” couldn’t be saved because its temporary file was removed while it was written.");
        return failure(err);
    }
    // The rename lives in the folder: without this a power cut after the save may bring
    // back the old file. Best effort: some file systems cannot sync a folder.
    if (int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        sync(folder);
        ::close(folder);
    }
    return Status::success();
}

Status LinuxFileSystem::removeItem(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Status::failure(fserror::removeFailed(path, errno));
    // A folder, a pipe or a device of that name is the user's, whatever its name says.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Status::failure(fserror::removeFailed(path, EISDIR));
    if (::unlink(path.c_str()) != 0) return Status::failure(fserror::removeFailed(path, errno));
    return Status::success();
}

Status LinuxFileSystem::moveItem(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) return Status::failure(fserror::moveFailed(from, to, ENOENT));
    // Never replace what is at the destination.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Status::success();
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // The file system cannot refuse atomically; check first.
        if (fs::exists(fs::symlink_status(to, ec))) return Status::failure(fserror::moveFailed(from, to, EEXIST));
        if (::rename(from.c_str(), to.c_str()) == 0) return Status::success();
        err = errno;
    }
    return Status::failure(fserror::moveFailed(from, to, err));
}

bool LinuxFileSystem::fileExists(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    // Links in a circle (or a folder on the way that cannot be searched) hide something
    // that is there; only a name that leads to nothing is nothing.
    return errno != ENOENT && errno != ENOTDIR;
}

std::vector<std::string> LinuxFileSystem::regularFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            names.push_back(it->path().filename().string());
    }
    return names;
}

} // namespace qb
