#pragma once
// One running copy of the program per settings folder. The first copy holds an flock on
// "Quorbelle.lock" in the folder for as long as it runs (the system lets go of it when the
// process ends, however it ends, so the lock never goes stale) and listens on a Unix socket
// for later starts. A later start finds the lock held, asks the first copy through the socket
// to show itself, and ends.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qb {

class SingleInstance {
public:
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Outcome {
        first,      // this copy holds the lock: it runs
        handedOver, // another copy holds it and answered that it shows itself
        unanswered, // another copy holds it but did not answer
        failed,     // the lock could not be taken or looked at (see `problem`)
    };
    struct Start {
        Outcome outcome = Outcome::failed;
        std::unique_ptr<SingleInstance> instance;  // with `first`
        std::string problem;                       // with `failed`
    };
    // Takes the folder's lock (creating the folder and the lock file when missing), or hands
    // over to the copy that holds it, waiting at most `answerWait` seconds for its answer.
    static Start start(const std::filesystem::path& folder, double answerWait = 5);

    // The socket later starts connect to; readable when one waits.
    int listeningDescriptor() const { return listener_; }
    // Accepts the waiting later starts and answers each once `show` has run.
    void serve(const std::function<void()>& show);

    // Where the hand-over socket of a folder lies: beside the lock when its path fits in a
    // socket address, else in $XDG_RUNTIME_DIR (or the temporary folder) under a name made
    // from the folder's path.
    static std::filesystem::path socketPath(const std::filesystem::path& folder);
    static constexpr const char* kLockName = "Quorbelle.lock";

private:
    SingleInstance(int lock, int listener, std::filesystem::path socket)
        : lock_(lock), listener_(listener), socket_(std::move(socket)) {}
    int lock_ = -1;
    int listener_ = -1;
    std::filesystem::path socket_;
};

} // namespace qb
