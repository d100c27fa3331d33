// Whether this test program was built under AddressSanitizer. Its run-time
// needs descriptors of its own (it checks memory through a pipe), so a test
// that leaves a program almost none must not run there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif
