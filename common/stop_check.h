// Stopping a long kernel on request (Ctrl-C). A kernel's ...UnlessStopped
// entry point takes a StopRequested function, which the gateway makes
// mapmexInterruptRequested (interrupt.h); the kernel charges a StopCheck with
// the work it is about to do and asks the function once every
// kWorkPerStopCheck units of it (about an element or window position each),
// so a question costs nothing next to the work between two. The checks sit
// between blocks of work and change no arithmetic, so a call that is not
// stopped gives the bits of the plain kernel. No host types: kernels and
// tests include it as they are.
#ifndef MAPMEX_STOP_CHECK_H
#define MAPMEX_STOP_CHECK_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mapmex {

// Asked between blocks of work whether to stop; true stops.
typedef bool (*StopRequested)();

inline constexpr long long kWorkPerStopCheck = 1ll << 22;

struct StopCheck {
    StopRequested ask;  // nullptr: never stop
    std::int64_t work;  // charged since the last question
    bool stopped;
};

// Charges `work` and, once `every` units have been charged since the last
// question, asks. True when the caller must stop: it then does none of that
// work. Once the answer has been yes it is not asked again.
static inline bool stopNowEvery(StopCheck* check, std::int64_t work, std::int64_t every)
{
    if (check->stopped) {
        return true;
    }
    check->work += work;
    if (check->ask != nullptr && check->work >= every) {
        check->work = 0;
        check->stopped = check->ask();
    }
    return check->stopped;
}

// stopNowEvery at the common rate, once every kWorkPerStopCheck units.
static inline bool stopNow(StopCheck* check, std::int64_t work)
{
    return stopNowEvery(check, work, kWorkPerStopCheck);
}

// As stopNow, for loops over many small items: the work is first added up
// in the caller's local `pending`, so that an item costs one addition and
// one comparison, and charged to `check` (which then asks) once it reaches
// kWorkPerStopCheck. The work may be charged before or after it is done.
static inline bool stopNowBatched(StopCheck* check, std::int64_t* pending, std::int64_t work)
{
    *pending += work;
    if (*pending < kWorkPerStopCheck) {
        return false;
    }
    const std::int64_t charged = *pending;
    *pending = 0;
    return stopNow(check, charged);
}

// Copies `count` doubles (memcpy: every bit pattern kept), kWorkPerStopCheck
// at a time, each piece charged to `check` before it is copied. False, with
// only the pieces before it copied, when the check said stop.
static inline bool copyUnlessStopped(const double* from, double* to, std::int64_t count, StopCheck* check)
{
    for (std::int64_t first = 0; first < count; first += kWorkPerStopCheck) {
        const std::int64_t piece = count - first < kWorkPerStopCheck ? count - first : kWorkPerStopCheck;
        if (stopNow(check, piece)) {
            return false;
        }
        std::memcpy(to + first, from + first, static_cast<std::size_t>(piece) * sizeof(double));
    }
    return true;
}

}  // namespace mapmex

#endif
