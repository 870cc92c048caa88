#pragma once
// Which sanitizer the code under test was built with. GCC tells by defining
// __SANITIZE_THREAD__ or __SANITIZE_ADDRESS__, clang through __has_feature.

#if defined(__has_feature)
#define BRENVO_HAS_FEATURE(name) __has_feature(name)
#else
#define BRENVO_HAS_FEATURE(name) 0
#endif

namespace brenvo::test {

#if defined(__SANITIZE_THREAD__) || BRENVO_HAS_FEATURE(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

#if defined(__SANITIZE_ADDRESS__) || BRENVO_HAS_FEATURE(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace brenvo::test
