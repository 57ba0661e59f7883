#pragma once

#include <cstddef>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// The checker's own entry points for memory touched where it cannot see (not in its header).
extern "C" void __tsan_read_range(void* addr, unsigned long size);
extern "C" void __tsan_write_range(void* addr, unsigned long size);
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

// Memory a library the checker overlooks wrote or will read for this thread (Qt's painter
// filling a picture, Qt copying it), told from our own frame so that the access is checked as
// ours: written on one thread and read on another with no hand-off between, it is reported.
inline void tellWritten([[maybe_unused]] const void* memory, [[maybe_unused]] size_t bytes) {
#if defined(__SANITIZE_THREAD__)
    if (bytes > 0) __tsan_write_range(const_cast<void*>(memory), bytes);
#endif
}

inline void tellRead([[maybe_unused]] const void* memory, [[maybe_unused]] size_t bytes) {
#if defined(__SANITIZE_THREAD__)
    if (bytes > 0) __tsan_read_range(const_cast<void*>(memory), bytes);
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
