// Sanitizer settings built into every executable of a sanitized build (LL_SANITIZE or LL_FUZZ),
// so that ctest, a test's child processes and a developer's own runs all behave alike. The
// environment (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) still overrides any of them.
//
// - Stop at the first error of either sanitizer, with a stack trace; the exit status fails the
//   test. UndefinedBehaviorSanitizer is also built with -fno-sanitize-recover.
// - Leaks are errors (LeakSanitizer runs at exit).
// - Globals initialised in the wrong order between files are errors.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LL_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LL_HAS_ASAN 1
#endif

#ifdef LL_HAS_ASAN
extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:"
           "detect_odr_violation=2:allocator_may_return_null=0";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

}
#endif
