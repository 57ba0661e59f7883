#pragma once
// One running copy of the program per settings folder. The first copy holds two flocks for
// as long as it runs (the system lets go of them when the process ends, however it ends, so
// a lock never goes stale): one on "Quorbelle.lock" in the settings folder, and one in a
// private folder of the user's (the runtime folder) that nothing in the settings folder can
// block. Beside the second it listens on a Unix socket for later starts. A later start finds
// a lock held, asks the first copy through the socket to show itself, and ends.
//
// A "Quorbelle.lock" that cannot be taken (a folder, a link, a file that cannot be opened)
// leaves the private lock to keep copies apart; with neither, the copy runs without saving.
#include "Platform/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class SingleInstance {
public:
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Outcome {
        first,       // this copy holds the lock: it runs
        handedOver,  // another copy holds it and answered that it shows itself
        unanswered,  // another copy holds it but could not be reached or did not answer (see `problem`)
        failed,      // no lock could be held (see `problem`): the copy must not write the folder
    };
    struct Start {
        Outcome outcome = Outcome::failed;
        std::unique_ptr<SingleInstance> instance;  // with `first`
        std::string problem;                       // with `unanswered` and `failed`
        // With `first`: what did not work without stopping it (a lock file that could not be
        // used, a socket that could not be made), one line each.
        std::vector<std::string> notes;
    };
    // Takes the folder's locks (creating the folder and the lock file when missing), or hands
    // over to the copy that holds them, waiting at most `answerWait` seconds for its answer.
    // A copy that cannot be reached (it has no socket, or it keeps it in another runtime
    // folder) is reported at once.
    static Start start(const std::filesystem::path& folder, double answerWait = 5);

    // The socket later starts connect to (none when it could not be made); readable when one
    // waits.
    int listeningDescriptor() const { return listener_; }
    // Accepts the waiting later starts and answers each of this user once `show` has run.
    void serve(const std::function<void()>& show);

    // Where the private lock and the socket lie: $XDG_RUNTIME_DIR when it is a folder only
    // this user can use, else "quorbelle-<uid>" in the temporary folder, made with mode 0700
    // and used only while it is this user's alone.
    static Result<std::filesystem::path> privateFolder();
    // The hand-over socket of a settings folder, in the private folder under a name made from
    // the settings folder's path.
    static Result<std::filesystem::path> socketPath(const std::filesystem::path& folder);
    static constexpr const char* kLockName = "Quorbelle.lock";

private:
    SingleInstance(int fileLock, int privateLock, int listener, std::filesystem::path socket)
        : fileLock_(fileLock), privateLock_(privateLock), listener_(listener), socket_(std::move(socket)) {}
    int fileLock_ = -1;
    int privateLock_ = -1;
    int listener_ = -1;
    std::filesystem::path socket_;
};

} // namespace qb
