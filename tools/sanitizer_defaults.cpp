// Sanitizer settings built into every executable of a sanitized build (LL_SANITIZE or LL_FUZZ),
// so that ctest, a test's child processes and a developer's own runs all behave alike. The
// environment (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) still overrides any of them.
//
// - Stop at the first error of either sanitizer, with a stack trace; the exit status fails the
//   test. UndefinedBehaviorSanitizer is also built with -fno-sanitize-recover.
// - Leaks are errors (LeakSanitizer runs at exit).
// - Globals initialised in the wrong order between files are errors.
// - Libraries stay loaded until exit (dlclose below does nothing), so that a leak report names
//   the library a block came from; the suppressions further down name system libraries.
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

// Blocks that system libraries keep for the whole process and never free. Each line names one
// library; a suppression matches a leak only when a frame of its allocation stack lies in that
// library.
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return
        // D-Bus, opened by SDL for the screen saver and input methods on the desktop: its
        // connection caches are freed only by dbus_shutdown(), which SDL leaves out at quit.
        "leak:libdbus-1.so\n";
}

// The display and sound libraries load their drivers and plugins with dlopen and unload them
// at shutdown (Mesa's driver when SDL closes the display, ALSA's plugins when OpenAL closes the
// device). Blocks that such a module still held in its own variables lose their last reference
// when it is unmapped and are reported as leaks from "<unknown module>", which no suppression
// can name. In a sanitized build no library is unloaded: its variables stay mapped and are
// scanned at exit, and a block that is truly lost still names the library it came from.
__attribute__((used, visibility("default"))) int dlclose(void*) {
    return 0;
}

}
#endif
