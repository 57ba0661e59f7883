#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace qb {

// Work handed between threads through a library's own locks (Qt's event queue, its thread
// pool and semaphores), which the thread checker cannot see: told to it here, with an address
// both sides know as the token. What a thread did before `handOver(token)` counts as done
// before whatever another does after `takeOver(token)`. Nothing happens outside that check.
inline void handOver([[maybe_unused]] const void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void takeOver([[maybe_unused]] const void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// Events posted to the main thread from another: Qt's queue carries them under a lock of its
// own. A thread hands over to this token right before it posts; on the main thread whatever
// reads a posted event first takes over from it (an application-wide filter sees every event
// before its receiver does).
inline constexpr char kPostedEvents = 0;

inline void handOverPosted() { handOver(&kPostedEvents); }
inline void takeOverPosted() { takeOver(&kPostedEvents); }

} // namespace qb
