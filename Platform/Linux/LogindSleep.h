#pragma once
// Sleep and wake as systemd-logind announces them on the system bus: its manager's
// "PrepareForSleep" signal, true before the machine sleeps and false once it woke. The
// signal is read on the GLib main context of the thread that connects (the program's loop).
// While awake it holds a delay lock of logind's, let go of once the handler has seen the
// signal before sleep: the machine waits for it (up to logind's own limit).
#include <functional>
#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace qb {

class LogindSleep {
public:
    using Handler = std::function<void(bool sleeping)>;
    // Listens on the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the system's socket); none,
    // with the reason in `problem`, when there is no bus to listen on.
    static std::unique_ptr<LogindSleep> connect(Handler handler, std::string& problem);
    ~LogindSleep();
    LogindSleep(const LogindSleep&) = delete;
    LogindSleep& operator=(const LogindSleep&) = delete;

private:
    struct Listener;
    LogindSleep(GDBusConnection* bus, Handler handler);

    GDBusConnection* bus_ = nullptr;
    unsigned subscription_ = 0;
    Listener* listener_ = nullptr;  // shared with GLib's callbacks, counted
};

} // namespace qb
