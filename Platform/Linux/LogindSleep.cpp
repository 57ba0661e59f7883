#include "Platform/Linux/LogindSleep.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <unistd.h>

namespace qb {

namespace {
constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
} // namespace

// What the subscription and the lock requests hold: it outlives the object until GLib lets
// go of it, and does nothing once the object is gone.
struct LogindSleep::Listener {
    Handler handler;
    GDBusConnection* bus = nullptr;
    int delayLock = -1;  // logind waits for the machine to sleep until this is closed
    int references = 1;

    void unref() {
        if (--references == 0) delete this;
    }
    ~Listener() { releaseLock(); }

    void releaseLock() {
        if (delayLock >= 0) ::close(delayLock);
        delayLock = -1;
    }
    // Asks logind to wait for this program before the machine sleeps, so the snapshot taken
    // then is on file first. Where logind refuses (or is not there) sleep comes unannounced
    // in time, as it would without.
    void takeLock() {
        if (!handler || delayLock >= 0) return;
        ++references;
        g_dbus_connection_call_with_unix_fd_list(
            bus, kLogind, kManagerPath, kManager, "Inhibit",
            g_variant_new("(ssss)", "sleep", "Quorbelle", "Saving where the windows are", "delay"),
            G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, &Listener::locked, this);
    }
    static void locked(GObject* source, GAsyncResult* result, gpointer self) {
        auto* me = static_cast<Listener*>(self);
        GUnixFDList* fds = nullptr;
        GVariant* reply = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), &fds, result,
                                                                         nullptr);
        int fd = -1;
        if (reply && fds) {
            gint32 index = -1;
            g_variant_get(reply, "(h)", &index);
            // Taken out of the list, not copied: the reply still holds the list, and a copy
            // left in it would keep the machine waiting until the reply is freed.
            gint count = 0;
            gint* all = g_unix_fd_list_steal_fds(fds, &count);
            for (gint i = 0; i < count; ++i) {
                if (i == index) fd = all[i];
                else ::close(all[i]);
            }
            g_free(all);
        }
        if (reply) g_variant_unref(reply);
        if (fds) g_object_unref(fds);
        if (fd >= 0) {
            if (me->handler && me->delayLock < 0) me->delayLock = fd;
            else ::close(fd);
        }
        me->unref();
    }

    static void received(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                         gpointer self) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
        gboolean sleeping = FALSE;
        g_variant_get(parameters, "(b)", &sleeping);
        auto* me = static_cast<Listener*>(self);
        if (!me->handler) return;
        me->handler(sleeping);
        // Done with what had to happen before sleep: the machine may go. Awake again, the
        // next sleep waits for this program too.
        if (sleeping) me->releaseLock();
        else me->takeLock();
    }
    static void release(gpointer self) { static_cast<Listener*>(self)->unref(); }
};

std::unique_ptr<LogindSleep> LogindSleep::connect(Handler handler, std::string& problem) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    GDBusConnection* bus = nullptr;
    if (address) {
        // A connection of its own, not the process's shared one: it ends with this object.
        bus = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
    }
    if (!bus) {
        problem = error ? error->message : "no address";
        if (error) g_error_free(error);
        return nullptr;
    }
    return std::unique_ptr<LogindSleep>(new LogindSleep(bus, std::move(handler)));
}

LogindSleep::LogindSleep(GDBusConnection* bus, Handler handler) : bus_(bus), listener_(new Listener{std::move(handler)}) {
    listener_->bus = bus_;
    // The bus closing is no reason to end the program.
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    ++listener_->references;  // the subscription's
    subscription_ = g_dbus_connection_signal_subscribe(bus_, kLogind, kManager, "PrepareForSleep", kManagerPath,
                                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Listener::received,
                                                       listener_, &Listener::release);
    listener_->takeLock();
    // One round trip: the bus handles a connection's messages in order, so the match rule is
    // in place once it returns and no signal sent after that is missed.
    if (GVariant* id = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr))
        g_variant_unref(id);
}

LogindSleep::~LogindSleep() {
    // A signal or an answer already queued on the loop may still reach the listener: it then
    // does nothing.
    listener_->handler = nullptr;
    listener_->releaseLock();
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    listener_->unref();
    g_object_unref(bus_);
}

} // namespace qb
