#include "Platform/Sim/SimFileSystem.h"

#include "Platform/Linux/LinuxFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qb {

SimFileSystem::SimFileSystem() {
    std::string tmpl = (fs::temp_directory_path() / "quorbelle-sim-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    root_ = fs::path(tmpl);
    fs::create_directories(applicationSupport());
    real_ = std::make_unique<LinuxFileSystem>(applicationSupport(), home());
}

SimFileSystem::~SimFileSystem() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void SimFileSystem::setApplicationSupportAvailable(bool available) {
    std::lock_guard lock(mutex_);
    applicationSupportAvailable_ = available;
}

std::string SimFileSystem::key(const fs::path& p) { return p.lexically_normal().string(); }

bool SimFileSystem::marked(const std::set<std::string>& set, const fs::path& p) const {
    return set.count(key(p)) > 0;
}

void SimFileSystem::setMark(std::set<std::string>& set, const fs::path& p, bool on) {
    std::lock_guard lock(mutex_);
    if (on) set.insert(key(p));
    else set.erase(key(p));
}

void SimFileSystem::failRead(const fs::path& p, bool on) { setMark(failRead_, p, on); }
void SimFileSystem::failCreateDirectory(const fs::path& p, bool on) { setMark(failCreate_, p, on); }
void SimFileSystem::failWrite(const fs::path& p, bool on) { setMark(failWrite_, p, on); }
void SimFileSystem::failMove(const fs::path& p, bool on) { setMark(failMove_, p, on); }
void SimFileSystem::failRemove(const fs::path& p, bool on) { setMark(failRemove_, p, on); }
void SimFileSystem::clearFailures() {
    std::lock_guard lock(mutex_);
    failRead_.clear();
    failCreate_.clear();
    failWrite_.clear();
    failMove_.clear();
    failRemove_.clear();
}

void SimFileSystem::put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::optional<std::string> SimFileSystem::contents(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    if (!in || fs::is_directory(p)) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t SimFileSystem::writeCount(const fs::path& p) const {
    std::lock_guard lock(mutex_);
    auto it = writes_.find(key(p));
    return it == writes_.end() ? 0 : it->second;
}

std::optional<fs::path> SimFileSystem::applicationSupportDirectory() {
    std::lock_guard lock(mutex_);
    if (!applicationSupportAvailable_) return std::nullopt;
    return applicationSupport();
}

fs::path SimFileSystem::homeDirectory() { return home(); }

Result<std::string> SimFileSystem::readFile(const fs::path& p) {
    {
        std::lock_guard lock(mutex_);
        if (marked(failRead_, p)) return Result<std::string>::failure(fserror::readFailed(p, EACCES));
    }
    return real_->readFile(p);
}

Status SimFileSystem::createDirectories(const fs::path& p) {
    {
        std::lock_guard lock(mutex_);
        // The path itself or a missing folder on the way to it.
        for (fs::path q = p.lexically_normal(); !q.empty(); q = q.parent_path()) {
            if (marked(failCreate_, q) && !fs::is_directory(q))
                return Status::failure(fserror::createFailed(q, EACCES));
            if (q == q.parent_path()) break;
        }
    }
    return real_->createDirectories(p);
}

Status SimFileSystem::writeAtomically(const fs::path& p, const std::string& bytes) {
    {
        std::lock_guard lock(mutex_);
        if (marked(failWrite_, p)) return Status::failure(fserror::writeFailed(p, EACCES));
    }
    auto status = real_->writeAtomically(p, bytes);
    if (status) {
        std::lock_guard lock(mutex_);
        ++writes_[key(p)];
    }
    return status;
}

Status SimFileSystem::replaceable(const fs::path& p) { return real_->replaceable(p); }

std::optional<fs::path> SimFileSystem::linkTarget(const fs::path& p) { return real_->linkTarget(p); }

Status SimFileSystem::removeItem(const fs::path& p) {
    {
        std::lock_guard lock(mutex_);
        if (marked(failRemove_, p)) return Status::failure(fserror::removeFailed(p, EACCES));
    }
    return real_->removeItem(p);
}

Status SimFileSystem::moveItem(const fs::path& from, const fs::path& to) {
    {
        std::lock_guard lock(mutex_);
        if (marked(failMove_, from) || marked(failMove_, to))
            return Status::failure(fserror::moveFailed(from, to, EACCES));
    }
    return real_->moveItem(from, to);
}

bool SimFileSystem::fileExists(const fs::path& p) { return real_->fileExists(p); }

std::vector<std::string> SimFileSystem::regularFilesIn(const fs::path& folder) { return real_->regularFilesIn(folder); }

} // namespace qb
