#pragma once
// A D-Bus daemon of the test's own, standing in for the system bus, and a connection to it
// that owns systemd-logind's name and sends its sleep signal.
// GLib names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#pragma pop_macro("signals")

#include <fcntl.h>
#include <poll.h>
#include <vector>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qb::test {

class PrivateBus {
public:
    PrivateBus() {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                     static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(out[1]);
        // The daemon prints its address once it listens.
        FILE* in = ::fdopen(out[0], "r");
        char line[1024];
        if (in && std::fgets(line, sizeof line, in)) {
            address_ = line;
            while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
        }
        if (in) std::fclose(in);
        if (address_.empty()) return;
        GError* error = nullptr;
        login1_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (error) g_error_free(error);
        if (!login1_) return;
        g_dbus_connection_set_exit_on_close(login1_, FALSE);
        GVariant* reply = g_dbus_connection_call_sync(
            login1_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.login1", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            owned_ = result == 1;  // the primary owner
            g_variant_unref(reply);
        }
    }
    ~PrivateBus() {
        for (int fd : lockEnds_) ::close(fd);
        if (info_) g_dbus_node_info_unref(info_);
        if (login1_) {
            g_dbus_connection_close_sync(login1_, nullptr, nullptr);
            g_object_unref(login1_);
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok() const { return owned_; }
    const std::string& address() const { return address_; }
    // What systemd-logind sends before the machine sleeps (true) and once it woke (false).
    void prepareForSleep(bool sleeping) {
        g_dbus_connection_emit_signal(login1_, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                      "PrepareForSleep", g_variant_new("(b)", gboolean(sleeping)), nullptr);
        g_dbus_connection_flush_sync(login1_, nullptr, nullptr);
    }

    // Answers logind's Inhibit as logind does: with a file descriptor the caller holds for as
    // long as it wants the machine to wait (here one end of a pipe, the other kept).
    void answerInhibit() {
        static const char* xml =
            "<node><interface name='org.freedesktop.login1.Manager'><method name='Inhibit'>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='h' direction='out'/></method></interface></node>";
        info_ = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable{&PrivateBus::called, nullptr, nullptr, {}};
        g_dbus_connection_register_object(login1_, "/org/freedesktop/login1", info_->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
    }
    // How many of the delay locks handed out the caller still holds.
    int locksHeld() const {
        int held = 0;
        for (int fd : lockEnds_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 0) ++held;  // no hang-up: the far end is open
        }
        return held;
    }
    // How many were asked for, with what: "what who why mode".
    const std::vector<std::string>& inhibits() const { return inhibits_; }

private:
    static void called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer self) {
        auto* me = static_cast<PrivateBus*>(self);
        const gchar *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
        me->inhibits_.push_back(std::string(what) + " " + who + " " + why + " " + mode);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "no pipe");
            return;
        }
        me->lockEnds_.push_back(ends[0]);
        GUnixFDList* list = g_unix_fd_list_new_from_array(&ends[1], 1);  // the list closes its end
        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0), list);
        g_object_unref(list);
    }

    pid_t pid_ = -1;
    GDBusNodeInfo* info_ = nullptr;
    std::vector<int> lockEnds_;
    std::vector<std::string> inhibits_;
    std::string address_;
    GDBusConnection* login1_ = nullptr;
    bool owned_ = false;
};

} // namespace qb::test
