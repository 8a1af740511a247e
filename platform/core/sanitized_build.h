#pragma once
// True in AddressSanitizer builds (the test suite's): their leak check at exit needs an orderly
// teardown, and its thread scan has crashed or hung after start-up work done on other threads, so
// those builds do that work in line.

namespace ss {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace ss
