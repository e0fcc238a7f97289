// The native stack of script recursion. A script procedure call refuses to start, with the script error
// "Stack overflow", once less than a reserve of the thread's stack is left below the caller: the reserve
// covers everything one activation can nest without another script call (statements nested as deep as the
// parser allows, an expression as deep as the builder allows, a host function), so no script shape can
// run the process out of stack.
#pragma once

#include <cstdint>

namespace ormivex {

// The lowest address of this thread's stack that script calls may start from (the stack's end plus the
// reserve).
std::uintptr_t fsStackLimit();

inline bool fsStackExhausted()
{
    static thread_local const std::uintptr_t limit = fsStackLimit();
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < limit;
}

} // namespace ormivex
