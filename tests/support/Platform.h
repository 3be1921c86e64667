// Which system the tests run on, for the few tests that are one system's by nature (a fork, a
// file name ending in a space) and the rows where Windows differs (drive letters, "\" names).
#pragma once

namespace kv::test {

#ifdef _WIN32
inline constexpr bool OnWindows = true;
#else
inline constexpr bool OnWindows = false;
#endif

} // namespace kv::test
