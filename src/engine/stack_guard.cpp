// The stack limit of a thread (see stack_guard.h).
#include "engine/stack_guard.h"

#include <algorithm>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// The top of the main thread's stack, as the C library found it at start.
extern "C" void* __libc_stack_end;

namespace ormivex {

namespace {

// Kept free below the deepest script call; half of a small stack.
constexpr std::uintptr_t kReserve = std::uintptr_t(3) << 20;

// The main thread's stack ends the resource limit below its top. Asking the thread library instead reads
// the process's whole memory map, which costs a tenth of an empty script's run.
bool mainThreadStack(std::uintptr_t& low, std::uintptr_t& size)
{
    rlimit limit{};
    if (gettid() != getpid() || !__libc_stack_end || getrlimit(RLIMIT_STACK, &limit) != 0
        || limit.rlim_cur == RLIM_INFINITY)
        return false;
    const auto top = reinterpret_cast<std::uintptr_t>(__libc_stack_end);
    size = limit.rlim_cur;
    low = top > size ? top - size : 0;
    return true;
}

} // namespace

std::uintptr_t fsStackLimit()
{
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    std::uintptr_t low = 0, size = 0;
    pthread_attr_t attr;
    if (!mainThreadStack(low, size) && pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t bytes = 0;
        if (pthread_attr_getstack(&attr, &addr, &bytes) == 0) {
            low = reinterpret_cast<std::uintptr_t>(addr);
            size = bytes;
        }
        pthread_attr_destroy(&attr);
    }
    // The main thread's stack grows up to the resource limit; an unlimited or unknown one counts as 8 MB.
    if (low == 0 || size == 0 || size > (std::uintptr_t(1) << 30) || here < low || here - low > size) {
        size = std::uintptr_t(8) << 20;
        low = here > size ? here - size : 0;
    }
    const std::uintptr_t reserve = std::min(kReserve, size / 2);
    return low + reserve;
}

} // namespace ormivex
