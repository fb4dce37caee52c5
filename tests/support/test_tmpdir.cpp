// Every test process gets a temporary folder of its own, so that tests run in parallel by CTest
// never share the files they write (::testing::TempDir() reads TEST_TMPDIR).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string& folder() {
    static std::string f;
    return f;
}

const bool kInstalled = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lifeline-test-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    folder() = pattern;
    setenv("TEST_TMPDIR", pattern.c_str(), 1);
    static const pid_t owner = getpid();
    std::atexit([] {
        if (getpid() != owner) return;   // a forked child leaves its parent's folder alone
        std::error_code ec;
        std::filesystem::remove_all(folder(), ec);
    });
    return true;
}();

} // namespace
