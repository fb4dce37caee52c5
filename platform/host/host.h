#pragma once
// Host services: open a web or mail address, end the app, and which platform the game believes
// it runs on. Everything the game asks of the host is also recorded so that scenarios can check it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ll {

class Host {
public:
    static constexpr size_t kMaxURLLength = 2048;

    // Whether `url` may be handed to the system: an http, https or mailto address (scheme in any
    // case), printable ASCII without spaces, quotes, backslashes or angle brackets, at most
    // kMaxURLLength bytes; http(s) needs a host. On refusal `reason` says why.
    static bool isAcceptableURL(std::string_view url, std::string* reason = nullptr);
    // Accepted addresses are recorded and, when system opening is on, passed to the desktop's
    // handler (no shell is involved). Others are refused with a log line naming the address.
    // Returns whether the address was accepted.
    static bool openURL(std::string_view url);
    // The accepted addresses, in the order asked for, since the last reset.
    static const std::vector<std::string>& openedURLs();
    // Off by default; the windowed app turns it on outside scenario runs.
    static void setSystemOpen(bool on);

    // Asks the app to end; the frame loop stops after the current frame.
    static void quit();
    static bool quitRequested();

    // "Android", "iOS" or "Desktop".
    static const std::string& platform();
    static bool isValidPlatform(std::string_view name);
    // What the game believes for this run; false (and nothing changes) for an unknown name.
    static bool setPlatform(std::string_view name);
    // The platform a reset returns to (the command line's choice).
    static bool setDefaultPlatform(std::string_view name);
    static bool isAndroid();
    static bool isIOS();
    static bool isMobile();

    // Saves a PNG of the current view; installed by the renderer of a windowed run. False with
    // `error` filled when the picture could not be taken or written.
    using ScreenshotFn = std::function<bool(const std::string& file, std::string& error)>;
    static void setScreenshotHook(ScreenshotFn fn);
    static const ScreenshotFn& screenshotHook();

    // Forgets the recorded addresses and the quit request, back to the default platform.
    static void reset();
};

} // namespace ll
