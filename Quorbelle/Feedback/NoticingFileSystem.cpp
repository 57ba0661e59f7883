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

Status NoticingFileSystem::createDirectories(const std::filesystem::path& path) {
    Status made = inner_->createDirectories(path);
    if (!made) tell({Refusal::Kind::folder, path.string(), made.error().description});
    return made;
}

Status NoticingFileSystem::writeAtomically(const std::filesystem::path& path, const std::string& bytes) {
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

void NoticingFileSystem::tell(const Refusal& refusal) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    if (handler) handler(refusal);
}

} // namespace qb
