#include "Quorbelle/Feedback/NoticingFileSystem.h"

namespace qb {

void NoticingFileSystem::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::string NoticingFileSystem::notice(const Refusal& refusal) {
    if (refusal.kind == Refusal::Kind::folder)
        return "The settings folder " + refusal.name + " can’t be used · settings are not saved · " + refusal.why;
    return refusal.name + " couldn’t be saved · " + refusal.why;
}

void NoticingFileSystem::holdWrites(std::string why) {
    std::lock_guard lock(mutex_);
    held_ = std::move(why);
}

std::optional<std::string> NoticingFileSystem::heldWrites() {
    std::lock_guard lock(mutex_);
    return held_;
}

std::string NoticingFileSystem::heldNotice(const std::string& why) {
    return "Settings are not saved during this run · " + why;
}

Status NoticingFileSystem::createDirectories(const std::filesystem::path& path) {
    if (auto held = heldWrites()) return Status::failure(*held);
    Status made = inner_->createDirectories(path);
    if (!made) tell({Refusal::Kind::folder, path.string(), made.error().description});
    return made;
}

Status NoticingFileSystem::writeAtomically(const std::filesystem::path& path, const std::string& bytes) {
    if (auto held = heldWrites()) return Status::failure(*held);
    Status written = inner_->writeAtomically(path, bytes);
    if (!written) tell({Refusal::Kind::file, path.filename().string(), written.error().description});
    return written;
}

// A file the program may not replace (another user's behind a link) refuses the save as surely
// as a full disk does.
Status NoticingFileSystem::replaceable(const std::filesystem::path& path) {
    Status allowed = inner_->replaceable(path);
    if (!allowed) tell({Refusal::Kind::file, path.filename().string(), allowed.error().description});
    return allowed;
}

Status NoticingFileSystem::removeItem(const std::filesystem::path& path) {
    if (auto held = heldWrites()) return Status::failure(*held);
    return inner_->removeItem(path);
}

Status NoticingFileSystem::moveItem(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto held = heldWrites()) return Status::failure(*held);
    return inner_->moveItem(from, to);
}

void NoticingFileSystem::tell(const Refusal& refusal) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    if (handler) handler(refusal);
}

} // namespace qb
