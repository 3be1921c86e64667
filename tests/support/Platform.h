// Which system the tests run on, for the few tests that are one system's by nature (a fork, a
// file name ending in a space) and the rows where Windows differs (drive letters, "\" names).
#pragma once

namespace kv::test {

#ifdef _WIN32
inline constexpr bool OnWindows = true;
#else
inline constexpr bool OnWindows = false;
#endif

// The WebAssembly build, whose test programs run under node: no fork, no FIFOs, no limits
// (setrlimit, prlimit), no mounts, no signals; a child program runs to its end before the next
// starts.
#ifdef __EMSCRIPTEN__
inline constexpr bool OnWeb = true;
#else
inline constexpr bool OnWeb = false;
#endif

} // namespace kv::test
