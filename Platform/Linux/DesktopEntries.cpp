#include "Platform/Linux/DesktopEntries.h"

#include "Platform/Linux/LinuxProcesses.h"
#include "Platform/Utf8.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

// A launch context that gives every start a startup notification id of its own: the
// program takes it from DESKTOP_STARTUP_ID and hands it back with its first window.
struct QbLaunchContext {
    GAppLaunchContext parent;
};
struct QbLaunchContextClass {
    GAppLaunchContextClass parent;
};
G_DEFINE_TYPE(QbLaunchContext, qb_launch_context, G_TYPE_APP_LAUNCH_CONTEXT)

namespace {

std::atomic<unsigned> launchSequence{0};

char* qbStartupNotifyID(GAppLaunchContext*, GAppInfo* info, GList*) {
    // launcher/launchee/pid-sequence-host: unique, and it says who started what.
    char host[256] = "localhost";
    ::gethostname(host, sizeof host - 1);
    std::string launchee = info && g_app_info_get_executable(info) ? g_app_info_get_executable(info) : "program";
    launchee = launchee.substr(launchee.find_last_of('/') + 1);
    for (char& c : launchee)
        if (c == '/' || c == ' ' || !std::isprint(static_cast<unsigned char>(c))) c = '_';
    return g_strdup_printf("quorbelle/%s/%d-%u-%s", launchee.c_str(), int(::getpid()), ++launchSequence, host);
}

} // namespace

static void qb_launch_context_class_init(QbLaunchContextClass* klass) {
    G_APP_LAUNCH_CONTEXT_CLASS(klass)->get_startup_notify_id = qbStartupNotifyID;
}

static void qb_launch_context_init(QbLaunchContext*) {}

namespace qb::desktop {

namespace {

struct Unref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using Ref = std::unique_ptr<T, Unref>;
struct Free {
    void operator()(gpointer p) const { g_free(p); }
};
using Text = std::unique_ptr<char, Free>;

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::optional<std::string> idWithoutSuffix(const char* id) {
    if (!id) return std::nullopt;
    std::string text(id);
    const std::string suffix = ".desktop";
    if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    return text.substr(0, text.size() - suffix.size());
}

std::optional<std::string> localeName(GDesktopAppInfo* info) {
    Text name(g_desktop_app_info_get_locale_string(info, "Name"));
    if (!name) return std::nullopt;
    // The key file keeps blanks at the end of a value; a shown name has none.
    std::string text(name.get());
    text.erase(text.find_last_not_of(" \t") + 1);
    if (text.empty()) return std::nullopt;
    // Any installed package may write an entry: its name is kept as short as a window's class.
    return utf8::bounded(text);
}

std::string windowClassOf(GDesktopAppInfo* info, const std::filesystem::path& file) {
    // Bounded as the window classes it is compared with are.
    if (const char* wmClass = g_desktop_app_info_get_startup_wm_class(info); wmClass && *wmClass)
        return utf8::bounded(wmClass);
    return file.stem().string();
}

EntryFacts factsOf(GDesktopAppInfo* info, const std::filesystem::path& file) {
    EntryFacts facts;
    facts.id = idWithoutSuffix(g_app_info_get_id(G_APP_INFO(info)));
    facts.name = localeName(info);
    if (GIcon* icon = g_app_info_get_icon(G_APP_INFO(info))) {
        if (G_IS_FILE_ICON(icon)) {
            Text path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
            if (path) facts.icon = path.get(), facts.iconIsFile = true;
        } else if (G_IS_THEMED_ICON(icon)) {
            const char* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            if (names && names[0] && *names[0]) facts.icon = names[0];
        }
    }
    facts.windowClass = windowClassOf(info, file);
    facts.shown = g_app_info_should_show(G_APP_INFO(info)) && !g_desktop_app_info_get_is_hidden(info);
    return facts;
}

// The program file a command names, links resolved, so that a link and its target compare
// equal.
std::optional<std::string> programFile(const char* command) {
    if (!command) return std::nullopt;
    auto path = process::programPath(command);
    if (!path) return std::nullopt;
    std::error_code ec;
    auto real = std::filesystem::canonical(*path, ec);
    return ec ? *path : real.string();
}

// A field code stands for what a launch hands over ("%f", "--file=%u"): an argument holding
// one is no fixed part of the command line; "%%" is a plain "%".
std::optional<std::string> fixedArgument(const std::string& argument) {
    std::string out;
    for (size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%') {
            out += argument[i];
            continue;
        }
        if (i + 1 < argument.size() && argument[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

CatalogEntry catalogEntry(GDesktopAppInfo* info) {
    CatalogEntry entry;
    const char* file = g_desktop_app_info_get_filename(info);
    entry.file = file ? file : "";
    entry.facts = factsOf(info, entry.file);
    if (const char* wmClass = g_desktop_app_info_get_startup_wm_class(info); wmClass && *wmClass)
        entry.startupWMClass = utf8::bounded(wmClass);
    entry.terminal = g_desktop_app_info_get_boolean(info, "Terminal");
    if (const char* categories = g_desktop_app_info_get_categories(info)) {
        std::string list = categories;
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) entry.categories.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    if (const char* commandLine = g_app_info_get_commandline(G_APP_INFO(info))) {
        int argc = 0;
        char** argv = nullptr;
        if (g_shell_parse_argv(commandLine, &argc, &argv, nullptr) && argc > 0) {
            entry.program = programFile(argv[0]);
            for (int i = 1; i < argc; ++i)
                if (auto fixed = fixedArgument(argv[i])) entry.arguments.push_back(std::move(*fixed));
        }
        g_strfreev(argv);
    }
    Text tryExec(g_desktop_app_info_get_string(info, "TryExec"));
    if (tryExec) entry.tryExec = programFile(tryExec.get());
    return entry;
}

std::atomic<uint64_t> readings{0};

// The kept reading, and whether the entry folders changed since it was made.
struct CatalogState {
    std::mutex mutex;
    std::shared_ptr<const Catalog> current;
    std::vector<std::string> currentFolders;  // the folders' state when it was read
    std::atomic<bool> stale{true};
    GAppInfoMonitor* monitor = nullptr;  // held for the whole process
};
CatalogState& catalogState() {
    static CatalogState* state = new CatalogState;
    return *state;
}

// GIO watches a data folder itself while it has no "applications" folder (a new account's
// $XDG_DATA_HOME), and then tells of every file saved there: the entries are read again
// only when a GIO "changed" finds the application folders no longer as they were read.
void entriesChanged(GAppInfoMonitor*, gpointer) {
    auto now = entryFolderState();
    CatalogState& state = catalogState();
    {
        std::lock_guard lock(state.mutex);
        if (now != state.currentFolders) {
            state.stale = true;
            return;
        }
    }
    // GIO stops watching its folders once it has told, until it next looks at them: a look
    // for no entry sets its watches up again, so that a later change is told too.
    if (GDesktopAppInfo* none = g_desktop_app_info_new("quorbelle-no-such-entry.desktop")) g_object_unref(none);
}

std::shared_ptr<const Catalog> readCatalog(uint64_t generation) {
    auto made = std::make_shared<Catalog>();
    made->generation = generation;
    GList* all = g_app_info_get_all();
    for (GList* l = all; l; l = l->next)
        if (G_IS_DESKTOP_APP_INFO(l->data)) made->entries.push_back(catalogEntry(G_DESKTOP_APP_INFO(l->data)));
    g_list_free_full(all, g_object_unref);
    ++readings;
    return made;
}

// One argument of a command line as the Desktop Entry rules quote it: in double quotes
// with `"`, backquote, `$` and backslash escaped, and `%` doubled so it is no field code.
std::string quoteArgument(const std::string& argument) {
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

void startOwnSession(gpointer) { ::setsid(); }

void collectPid(GDesktopAppInfo*, GPid pid, gpointer data) {
    auto* pids = static_cast<std::vector<int>*>(data);
    pids->push_back(int(pid));
}

// The application to start: the entry as it is, the entry with the arguments put after its
// command line, or a program file taking the documents or addresses.
Ref<GDesktopAppInfo> startable(const std::filesystem::path& application, const LaunchRequest& request,
                               std::string& failure) {
    std::string extra;
    for (const auto& argument : request.arguments) extra += " " + quoteArgument(argument);
    if (application.extension() == ".desktop") {
        Ref<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(application.c_str()));
        if (!info) {
            failure = "no application the desktop would start in " + application.string();
            return nullptr;
        }
        if (extra.empty()) return info;
        GKeyFile* keys = g_key_file_new();
        GError* error = nullptr;
        Ref<GDesktopAppInfo> extended;
        if (g_key_file_load_from_file(keys, application.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, &error)) {
            Text exec(g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
            if (exec) {
                g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC,
                                      (std::string(exec.get()) + extra).c_str());
                extended.reset(g_desktop_app_info_new_from_keyfile(keys));
            }
        }
        if (error) g_error_free(error);
        g_key_file_unref(keys);
        if (!extended) failure = "cannot add the arguments to " + application.string();
        return extended;
    }
    std::error_code ec;
    auto status = std::filesystem::status(application, ec);
    if (ec || !std::filesystem::is_regular_file(status) || ::access(application.c_str(), X_OK) != 0) {
        failure = "no program at " + application.string();
        return nullptr;
    }
    // An entry of our own for the program: it takes all the documents (or addresses) at once.
    GKeyFile* keys = g_key_file_new();
    const std::string name = application.filename().string();
    const std::string exec = quoteArgument(application.string()) + extra + (request.urls.empty() ? " %F" : " %U");
    g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, name.c_str());
    g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, exec.c_str());
    Ref<GDesktopAppInfo> made(g_desktop_app_info_new_from_keyfile(keys));
    g_key_file_unref(keys);
    if (!made) failure = "cannot start the program " + application.string();
    return made;
}

} // namespace

std::optional<std::string> entryForID(const std::string& bundleID) {
    // An identifier is a reverse-DNS name; anything with a path separator is not one.
    if (bundleID.empty() || bundleID.find('/') != std::string::npos || bundleID == "." || bundleID == "..")
        return std::nullopt;
    Ref<GDesktopAppInfo> info(g_desktop_app_info_new((bundleID + ".desktop").c_str()));
    if (!info) return std::nullopt;
    const char* file = g_desktop_app_info_get_filename(info.get());
    if (!file) return std::nullopt;
    return std::string(file);
}

std::optional<EntryFacts> readEntry(const std::string& location) {
    Ref<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(location.c_str()));
    if (!info) return std::nullopt;
    return factsOf(info.get(), location);
}

std::optional<std::string> contentType(const std::string& documentPath) {
    // The first bytes tell what a name cannot; only a regular file is read (a pipe or a
    // device could block or never end).
    std::string head;
    int fd = ::open(documentPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            head.resize(4096);
            ssize_t n = ::read(fd, head.data(), head.size());
            head.resize(n > 0 ? size_t(n) : 0);
        }
        ::close(fd);
    }
    gboolean uncertain = FALSE;
    Text type(g_content_type_guess(documentPath.c_str(),
                                   head.empty() ? nullptr : reinterpret_cast<const guchar*>(head.data()), head.size(),
                                   &uncertain));
    if (!type || g_content_type_is_unknown(type.get())) return std::nullopt;
    Text mime(g_content_type_get_mime_type(type.get()));
    return std::string(mime ? mime.get() : type.get());
}

std::optional<std::string> defaultEntryForType(const std::string& contentType) {
    if (contentType.empty()) return std::nullopt;
    Ref<GAppInfo> app(g_app_info_get_default_for_type(contentType.c_str(), FALSE));
    if (!app || !G_IS_DESKTOP_APP_INFO(app.get())) return std::nullopt;
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app.get()));
    if (!file) return std::nullopt;
    return std::string(file);
}

std::optional<size_t> entryForProgram(const std::vector<CatalogEntry>& entries, const ProgramFacts& program) {
    // Among the entries a rule finds: the first the launcher shows, else the first.
    auto pick = [&](auto&& matches) -> std::optional<size_t> {
        std::optional<size_t> first;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!matches(entries[i])) continue;
            if (entries[i].facts.shown) return i;
            if (!first) first = i;
        }
        return first;
    };
    if (program.applicationID && !program.applicationID->empty())
        if (auto i = pick([&](const CatalogEntry& e) { return e.facts.id == program.applicationID; })) return i;
    const std::string* names[] = {&program.instance, &program.windowClass};
    for (const std::string* name : names)
        if (!name->empty())
            if (auto i = pick([&](const CatalogEntry& e) { return e.startupWMClass == *name; })) return i;
    for (const std::string* name : names) {
        if (name->empty()) continue;
        const std::string wanted = lower(*name);
        if (auto i = pick([&](const CatalogEntry& e) { return e.facts.id && lower(*e.facts.id) == wanted; })) return i;
    }
    if (!program.executable) return std::nullopt;
    // The command line the process runs. A terminal entry's program runs inside a terminal,
    // which owns the window. The entry that names more of the arguments is the nearer one.
    std::optional<size_t> best;
    std::tuple<size_t, bool> bestRank{};
    bool tied = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CatalogEntry& e = entries[i];
        if (e.terminal) continue;
        std::optional<size_t> named;
        const auto& args = program.commandLine;
        if (e.program == program.executable &&
            (e.arguments.empty() ||
             (args.size() > e.arguments.size() && std::equal(e.arguments.begin(), e.arguments.end(), args.begin() + 1))))
            named = e.arguments.size();
        else if (e.tryExec == program.executable)
            named = 0;
        if (!named) continue;
        std::tuple<size_t, bool> rank{*named, e.facts.shown};
        if (!best || rank > bestRank) {
            best = i, bestRank = rank, tied = false;
        } else if (rank == bestRank) {
            tied = true;
        }
    }
    if (tied) return std::nullopt;
    return best;
}

std::optional<size_t> entryForWindowClass(const std::vector<CatalogEntry>& entries, const std::string& windowClass) {
    if (windowClass.empty()) return std::nullopt;
    ProgramFacts program;
    program.instance = program.windowClass = windowClass;
    if (auto i = entryForProgram(entries, program)) return i;
    const std::string wanted = lower(windowClass);
    std::optional<size_t> found;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CatalogEntry& e = entries[i];
        if (e.terminal || !e.program || !e.arguments.empty()) continue;
        if (lower(std::filesystem::path(*e.program).filename().string()) != wanted) continue;
        if (found) return std::nullopt;
        found = i;
    }
    return found;
}

const CatalogEntry* Catalog::byID(const std::string& id) const {
    for (const auto& e : entries)
        if (e.facts.id == id) return &e;
    return nullptr;
}

std::shared_ptr<const Catalog> catalog() {
    CatalogState& state = catalogState();
    std::lock_guard lock(state.mutex);
    if (!state.monitor) {
        state.monitor = g_app_info_monitor_get();
        g_signal_connect(state.monitor, "changed", G_CALLBACK(entriesChanged), nullptr);
    }
    // Cleared before reading: a change told while reading makes the next call read again;
    // the folders' state is taken before the entries, so a change meanwhile differs from it.
    if (state.stale.exchange(false) || !state.current) {
        state.currentFolders = entryFolderState();
        state.current = readCatalog(state.current ? state.current->generation + 1 : 1);
    }
    return state.current;
}

uint64_t catalogReadings() { return readings; }

std::vector<std::string> entryFolderState(const std::vector<std::filesystem::path>& dataFolders) {
    std::vector<std::string> out;
    auto describe = [&](const std::filesystem::path& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            out.push_back(path.string() + " -");
            return false;
        }
        char line[160];
        std::snprintf(line, sizeof line, " %llu %lld %lld.%09ld %lld.%09ld %o", (unsigned long long)st.st_ino,
                      (long long)st.st_size, (long long)st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                      (long long)st.st_ctim.tv_sec, st.st_ctim.tv_nsec, unsigned(st.st_mode));
        out.push_back(path.string() + line);
        return S_ISDIR(st.st_mode);
    };
    for (const auto& data : dataFolders) {
        const auto apps = data / "applications";
        if (!describe(apps)) continue;
        // GIO reads the entries of sub-folders too ("kde4/app.desktop" is "kde4-app").
        std::error_code ec;
        std::vector<std::filesystem::path> inside;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 apps, std::filesystem::directory_options::follow_directory_symlink |
                           std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            inside.push_back(it->path());
        std::sort(inside.begin(), inside.end());
        for (const auto& path : inside) describe(path);
    }
    return out;
}

std::vector<std::string> entryFolderState() {
    std::vector<std::filesystem::path> folders{g_get_user_data_dir()};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir) folders.emplace_back(*dir);
    return entryFolderState(folders);
}

std::optional<CatalogEntry> entryForProgram(const ProgramFacts& program) {
    auto all = catalog();
    auto i = entryForProgram(all->entries, program);
    if (!i) return std::nullopt;
    return all->entries[*i];
}

bool launcherOffers(const std::string& bundleIDOrClass) {
    auto all = catalog();
    if (const CatalogEntry* entry = all->byID(bundleIDOrClass)) return entry->facts.shown;
    ProgramFacts program;
    program.instance = program.windowClass = bundleIDOrClass;
    auto i = entryForProgram(all->entries, program);
    return !i || all->entries[*i].facts.shown;
}

std::optional<std::string> launchWindowClass(const std::filesystem::path& application) {
    if (application.extension() == ".desktop") {
        Ref<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(application.c_str()));
        if (!info) return std::nullopt;
        return windowClassOf(info.get(), application);
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(application, ec)) return std::nullopt;
    return application.filename().string();
}

Result<int> launch(const std::filesystem::path& application, const LaunchRequest& request) {
    std::string failure;
    Ref<GDesktopAppInfo> info = startable(application, request, failure);
    if (!info) return Result<int>::failure("Could not start " + application.filename().string() + ": " + failure);
    const std::string shown = localeName(info.get()).value_or(application.filename().string());

    GList* uris = nullptr;
    for (const auto& file : request.files) {
        Ref<GFile> handle(g_file_new_for_path(file.c_str()));
        uris = g_list_append(uris, g_file_get_uri(handle.get()));
    }
    for (const auto& url : request.urls) uris = g_list_append(uris, g_strdup(url.c_str()));
    Ref<GAppLaunchContext> context(G_APP_LAUNCH_CONTEXT(g_object_new(qb_launch_context_get_type(), nullptr)));
    for (const auto& [key, value] : request.environment) g_app_launch_context_setenv(context.get(), key.c_str(), value.c_str());

    std::vector<int> pids;
    GError* error = nullptr;
    const bool started = g_desktop_app_info_launch_uris_as_manager(info.get(), uris, context.get(), G_SPAWN_SEARCH_PATH,
                                                                   startOwnSession, nullptr, collectPid, &pids, &error);
    g_list_free_full(uris, g_free);
    if (!started) {
        std::string why = error ? error->message : "the desktop gave no reason";
        // The system's limit on one argument (and on all of them) is easily reached by a
        // long list of documents or a long address: say so in words.
        if (error && error->domain == G_SPAWN_ERROR && error->code == G_SPAWN_ERROR_TOO_BIG)
            why = "its command line is longer than the system allows (" + why + ")";
        if (error) g_error_free(error);
        return Result<int>::failure("Could not start " + shown + ": " + why);
    }
    if (error) g_error_free(error);
    return pids.empty() ? 0 : pids.front();
}

} // namespace qb::desktop
