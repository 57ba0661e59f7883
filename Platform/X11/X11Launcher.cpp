#include "Platform/X11/X11Launcher.h"

#include "Platform/Linux/LinuxApplicationLocator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;  // NOLINT: the process environment, copied for the child

namespace qb {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

std::optional<std::vector<Token>> splitExec(const std::string& exec) {
    std::vector<Token> tokens;
    Token current;
    bool inToken = false, inQuotes = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) {
                current.text += exec[++i];
            } else {
                current.text += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inToken) tokens.push_back(std::move(current));
            current = Token{};
            inToken = false;
        } else if (c == '"') {
            inQuotes = true;
            current.quoted = true;
            inToken = true;
        } else {
            current.text += c;
            inToken = true;
        }
    }
    if (inQuotes) return std::nullopt;
    if (inToken) tokens.push_back(std::move(current));
    return tokens;
}

} // namespace

std::optional<std::vector<std::string>> execArguments(const std::string& exec, const ExecFields& fields) {
    auto tokens = splitExec(exec);
    if (!tokens || tokens->empty()) return std::nullopt;
    // A program that takes an address is handed files too, and the other way round.
    const std::vector<std::string>& files = fields.files.empty() ? fields.urls : fields.files;
    const std::vector<std::string>& urls = fields.urls.empty() ? fields.files : fields.urls;
    std::vector<std::string> argv;
    bool tookTargets = false;
    for (const Token& token : *tokens) {
        if (token.quoted) {
            // Field codes have no place inside quotes: the text is the argument.
            argv.push_back(token.text);
            continue;
        }
        const std::string& t = token.text;
        if (t == "%F" || t == "%U") {
            const auto& all = t == "%F" ? files : urls;
            argv.insert(argv.end(), all.begin(), all.end());
            tookTargets = true;
            continue;
        }
        if ((t == "%f" && files.empty()) || (t == "%u" && urls.empty())) {
            tookTargets = true;
            continue;
        }
        if (t == "%i") {
            if (!fields.icon.empty()) {
                argv.push_back("--icon");
                argv.push_back(fields.icon);
            }
            continue;
        }
        std::string out;
        bool dropped = false;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '%' || i + 1 == t.size()) {
                out += t[i];
                continue;
            }
            char code = t[++i];
            switch (code) {
            case '%': out += '%'; break;
            case 'f':
                if (!files.empty()) out += files.front();
                tookTargets = true;
                break;
            case 'u':
                if (!urls.empty()) out += urls.front();
                tookTargets = true;
                break;
            case 'F':
            case 'U':
                // Only valid as a whole argument; inside one it stands for the first.
                if (!(code == 'F' ? files : urls).empty()) out += (code == 'F' ? files : urls).front();
                tookTargets = true;
                break;
            case 'c': out += fields.name; break;
            case 'k': out += fields.entryLocation; break;
            case 'i': out += fields.icon; break;
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm': dropped = true; break;
            default: break;  // an unknown code is left out
            }
        }
        if (out.empty() && dropped) continue;
        argv.push_back(out);
    }
    if (!tookTargets) argv.insert(argv.end(), urls.begin(), urls.end());
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    return argv;
}

std::optional<DesktopEntryLaunch> readDesktopEntryLaunch(const std::filesystem::path& entry) {
    std::ifstream in(entry, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto keys = LinuxApplicationLocator::desktopEntryKeys(text.str());
    auto value = [&](const char* key) {
        auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    };
    DesktopEntryLaunch launch{value("Exec"), value("Name"), value("Icon"), value("StartupWMClass")};
    if (launch.exec.empty()) return std::nullopt;
    if (launch.windowClass.empty()) launch.windowClass = entry.stem().string();
    return launch;
}

namespace {

// The program's file: the argument itself when it names a path, else the first match in
// $PATH that may be run.
std::optional<std::string> resolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

bool readAll(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

Result<int> spawnDetached(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    if (argv.empty()) return Result<int>::failure("nothing to start");
    auto program = resolveProgram(argv.front());
    if (!program) return Result<int>::failure("no program " + argv.front() + " in the search path");
    // Everything the child needs is made before forking: after it, only calls that are
    // safe between fork and exec.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envTexts;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& given : environment) replaced = replaced || given.substr(0, given.find('=')) == key;
        if (!replaced) envTexts.push_back(std::move(entry));
    }
    envTexts.insert(envTexts.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& e : envTexts) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Two pipes: the middle process tells the program's id on one; the program tells why
    // it could not start on the other, which closes without a word when it did (close on
    // exec).
    int idPipe[2], errorPipe[2];
    if (::pipe2(idPipe, O_CLOEXEC) != 0) return Result<int>::failure(std::string("cannot start: ") + std::strerror(errno));
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        int error = errno;
        ::close(idPipe[0]);
        ::close(idPipe[1]);
        return Result<int>::failure(std::string("cannot start: ") + std::strerror(error));
    }
    auto closeAll = [&] {
        for (int fd : {idPipe[0], idPipe[1], errorPipe[0], errorPipe[1]}) ::close(fd);
    };
    pid_t middle = ::fork();
    if (middle < 0) {
        int error = errno;
        closeAll();
        return Result<int>::failure(std::string("cannot start: ") + std::strerror(error));
    }
    if (middle == 0) {
        // The middle process starts the program in a new session and ends at once, so the
        // program is nobody's child here and init reaps it.
        ::setsid();
        pid_t child = ::fork();
        if (child == 0) {
            int devNull = ::open("/dev/null", O_RDONLY);
            if (devNull >= 0) {
                ::dup2(devNull, 0);
                ::close(devNull);
            }
            ::execve(program->c_str(), args.data(), envp.data());
            int error = errno;
            [[maybe_unused]] auto n = ::write(errorPipe[1], &error, sizeof error);
            ::_exit(127);
        }
        int32_t id = child;
        [[maybe_unused]] auto n = ::write(idPipe[1], &id, sizeof id);
        ::_exit(child < 0 ? 1 : 0);
    }
    ::close(idPipe[1]);
    ::close(errorPipe[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int32_t child = -1;
    bool gotPid = readAll(idPipe[0], &child, sizeof child);
    int execError = 0;
    bool failed = readAll(errorPipe[0], &execError, sizeof execError);
    ::close(idPipe[0]);
    ::close(errorPipe[0]);
    if (!gotPid || child < 0) return Result<int>::failure("cannot start " + argv.front());
    if (failed) return Result<int>::failure("cannot start " + argv.front() + ": " + std::strerror(execError));
    return int(child);
}

} // namespace qb
