#pragma once
// Whether this program is built with AddressSanitizer. Its allocator keeps freed memory aside
// for a while and pads every block, so the heap and the resident size say nothing about leaks
// there: memory figures are judged only in builds without it.
namespace ll::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

} // namespace ll::test
