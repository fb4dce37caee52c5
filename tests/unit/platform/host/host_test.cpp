// Which addresses the host hands to the system, and what it records for scenarios.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host.h"
#include "platform/host/log.h"

namespace ll {
namespace {

// Checks the gate between the app and the system: an address is judged first, and only an accepted
// one is recorded as opened, while a refused one leaves an error in the log. The table test asks
// the judging function directly, and the later tests go through openURL and read back the recorded
// addresses and captured log lines. Host and log state is shared by the process, so the fixture
// resets both around each test.
struct UrlCase {
    std::string url;
    bool accepted;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default comes first because reset() returns the platform to whatever the default is
        // at that moment.
        Host::setDefaultPlatform("Desktop");
        Host::reset();
        Log::clearCaptured();
        Log::setEcho(false);
    }
    void TearDown() override {
        // The last test leaves iOS as the default. Without this line the tests that run afterwards
        // in the same process would start on it.
        Host::setDefaultPlatform("Desktop");
        Host::reset();
        Log::setEcho(true);
    }
};

TEST_F(HostTest, AcceptsOnlyWebAndMailAddresses) {
    // The string with the zero byte needs its explicit length: 20 characters of address plus the
    // zero make 21, where a plain literal would end before the zero. The last two rows straddle
    // the length limit: 20 + (kMaxURLLength - 20) is exactly the limit and passes, 20 +
    // kMaxURLLength is 20 over and fails.
    const UrlCase cases[] = {
        {"https://example.org", true},
        {"http://example.org/path?q=1&r=two#frag", true},
        {"HTTPS://EXAMPLE.ORG/Upper", true},
        {"Http://localhost:8080/", true},
        {"https://user@example.org/", true},
        {"https://[2001:db8::1]:443/x", true},
        {"https://example.org/a%20b", true},
        {"mailto:crew@example.org", true},
        {"MAILTO:crew@example.org?subject=Hello", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.org", false},
        {"example.org", false},
        {"//example.org", false},
        {"http://a b", false},
        {" https://example.org", false},
        {"https://example.org ", false},
        {"https://example.org/\"quoted\"", false},
        {"https://example.org/'single'", false},
        {"https://example.org/`cmd`", false},
        {"https://example.org/\\back", false},
        {"https://example.org/\nSecond line", false},
        {"https://example.org/\ttab", false},
        {std::string("https://example.org/\0x", 21), false},
        {"https://example.org/\x7f", false},
        {"https://exämple.org", false},
        {"http://", false},
        {"https://", false},
        {"https:example.org", false},
        {"https:///path", false},
        {"https://example.org:/", false},
        {"https://example.org:80a/", false},
        {"https://[::1/", false},
        {"https://exa$mple.org", false},
        {"mailto:", false},
        {"https://example.org/" + std::string(Host::kMaxURLLength, 'a'), false},
        {"https://example.org/" + std::string(Host::kMaxURLLength - 20, 'a'), true},
    };
    for (const UrlCase& c : cases) {
        // A new string for each case, so a reason left by an earlier refusal cannot satisfy the
        // check below.
        std::string reason;
        EXPECT_EQ(Host::isAcceptableURL(c.url, &reason), c.accepted) << "address: " << c.url;
        if (!c.accepted) {
            EXPECT_FALSE(reason.empty()) << c.url;
        }
    }
}

TEST_F(HostTest, RecordsAcceptedAddressesAndLogsRefusedOnes) {
    EXPECT_TRUE(Host::openURL("https://example.org/one"));
    EXPECT_FALSE(Host::openURL("javascript:alert(1)"));
    EXPECT_TRUE(Host::openURL("mailto:crew@example.org"));
    // Two of three: the refused address leaves no gap, and the accepted ones keep the order in
    // which they were opened.
    ASSERT_EQ(Host::openedURLs().size(), 2u);
    EXPECT_EQ(Host::openedURLs()[0], "https://example.org/one");
    EXPECT_EQ(Host::openedURLs()[1], "mailto:crew@example.org");
    // The whole log is searched because only the level and the quoted address matter, not the
    // position or the rest of the wording.
    bool named = false;
    for (const LogLine& l : Log::captured())
        if (l.level == LogLevel::Error && l.text.find("javascript:alert(1)") != std::string::npos) named = true;
    EXPECT_TRUE(named);
}

TEST_F(HostTest, RefusedAddressCannotForgeLogLines) {
    // If the address were logged as it stands, its second half would look like a log line of its
    // own.
    EXPECT_FALSE(Host::openURL("https://x.org/\nThe app was asked to quit"));
    for (const LogLine& l : Log::captured()) {
        // Two checks, for two ways to fail: a line break kept inside one entry, and the text split
        // at the break into separate entries.
        EXPECT_EQ(l.text.find('\n'), std::string::npos) << l.text;
        EXPECT_NE(l.text, "The app was asked to quit");
    }
}

TEST_F(HostTest, QuitAndPlatformAreRecordedUntilReset) {
    EXPECT_FALSE(Host::quitRequested());
    Host::quit();
    EXPECT_TRUE(Host::quitRequested());

    EXPECT_EQ(Host::platform(), "Desktop");
    EXPECT_FALSE(Host::isMobile());
    EXPECT_TRUE(Host::setPlatform("Android"));
    EXPECT_TRUE(Host::isAndroid());
    EXPECT_TRUE(Host::isMobile());
    // Names are matched with their exact case, and a refused name leaves the current platform
    // alone, as the "Android" read below shows.
    EXPECT_FALSE(Host::setPlatform("android"));
    EXPECT_FALSE(Host::setPlatform("Windows"));
    EXPECT_EQ(Host::platform(), "Android");
    EXPECT_TRUE(Host::setPlatform("iOS"));
    EXPECT_TRUE(Host::isIOS());
    EXPECT_FALSE(Host::isAndroid());

    // Puts an entry in the list, so that finding it empty after the reset proves something.
    Host::openURL("https://example.org");
    Host::reset();
    EXPECT_FALSE(Host::quitRequested());
    EXPECT_TRUE(Host::openedURLs().empty());
    EXPECT_EQ(Host::platform(), "Desktop");

    // The command line's platform is where a reset returns to.
    EXPECT_TRUE(Host::setDefaultPlatform("iOS"));
    // Moves the current platform away from the default, so the reset has something to undo.
    Host::setPlatform("Android");
    Host::reset();
    EXPECT_EQ(Host::platform(), "iOS");
}

} // namespace
} // namespace ll
