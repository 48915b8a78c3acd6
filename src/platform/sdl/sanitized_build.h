#pragma once

// VORTA_SANITIZED is defined in a build with AddressSanitizer (GCC says so
// itself, clang through __has_feature), whose handlers of faults and whose
// reports on standard error the SDL face must leave alone.
#if defined(__SANITIZE_ADDRESS__)
#define VORTA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define VORTA_SANITIZED 1
#endif
#endif
