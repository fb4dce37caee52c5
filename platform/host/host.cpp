/*
 * Checks web and mail addresses before recording them, and keeps the process-wide answers to what
 * was opened, whether to quit and which platform is in force. One function-local State holds all
 * of it, so the static methods share it with no setup call. openURL runs isAcceptableURL first,
 * which passes the host part of http and https addresses to validAuthority; an accepted address is
 * then recorded and, if switched on, given to SDL. reset clears the record and the quit flag but
 * keeps the system-open switch, the default platform and the screenshot hook.
 */
#include "platform/host/host.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>

#include "platform/host/log.h"

namespace ll {
namespace {

struct State {
    std::vector<std::string> urls;
    bool systemOpen = false;
    bool quit = false;
    std::string platform = "Desktop";
    std::string defaultPlatform = "Desktop";
    Host::ScreenshotFn screenshot;
};

State& state() {
    static State s;
    return s;
}

// The prefix must be given in lower case, because only `s` is folded: "HTTPS:" matches the prefix
// "https:", but a prefix of "HTTPS:" would match nothing.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The address as it can safely stand in one log line.
std::string printable(std::string_view url) {
    std::string out;
    // The limit counts input bytes, not output: a control byte grows to four characters, so 200 of
    // them give 800 plus the dots.
    const size_t shown = url.size() > 200 ? 200 : url.size();
    for (size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else if (c == '"' || c == '\\') {
            // Escaping the backslash keeps a literal \x0a in the address distinct from an escaped
            // newline.
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (shown < url.size()) out += "...";
    return out;
}

// Returns false so that a check can set the reason and refuse in one statement; `reason` may be
// null.
bool fail(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return false;
}

// The authority of an http(s) address: [userinfo@]host[:port], host a name or [IPv6].
bool validAuthority(std::string_view authority, std::string* reason) {
    const size_t at = authority.rfind('@');
    std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view host = hostPort;
    std::string_view port;
    // Brackets come first because an IPv6 host has colons of its own: "[::1]:8080" gives host
    // "::1" and port "8080".
    if (!hostPort.empty() && hostPort[0] == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return fail(reason, "unclosed bracket in the host");
        host = hostPort.substr(1, close - 1);
        std::string_view rest = hostPort.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return fail(reason, "unexpected text after the host");
            port = rest.substr(1);
            if (port.empty()) return fail(reason, "empty port");
        }
        if (host.empty()) return fail(reason, "no host");
        for (char c : host)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return fail(reason, "bad character in the host");
    } else {
        // With several colons the last one splits: "a:b:80" gives host "a:b", which the character
        // check below then refuses.
        const size_t colon = hostPort.rfind(':');
        if (colon != std::string_view::npos) {
            host = hostPort.substr(0, colon);
            port = hostPort.substr(colon + 1);
            if (port.empty()) return fail(reason, "empty port");
        }
        if (host.empty()) return fail(reason, "no host");
        for (char c : host)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_' && c != '%')
                return fail(reason, "bad character in the host");
    }
    // An absent port arrives here empty and passes; a colon with nothing after it was refused
    // above.
    if (port.size() > 5) return fail(reason, "bad port");
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return fail(reason, "bad port");
    return true;
}

} // namespace

bool Host::isAcceptableURL(std::string_view url, std::string* reason) {
    if (url.empty()) return fail(reason, "empty address");
    if (url.size() > kMaxURLLength) return fail(reason, "address too long");
    // Runs before the scheme is looked at, so it covers mailto too, which after this needs only a
    // non-empty rest.
    for (char ch : url) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return fail(reason, "control character in the address");
        if (c >= 0x80) return fail(reason, "non-ASCII character in the address (percent-encode it)");
        if (c == ' ') return fail(reason, "space in the address");
        if (c == '"' || c == '\'' || c == '`') return fail(reason, "quote in the address");
        if (c == '\\' || c == '<' || c == '>') return fail(reason, "character not allowed in an address");
    }
    if (startsWithNoCase(url, "mailto:")) {
        if (url.size() == 7) return fail(reason, "no recipient");
        return true;
    }
    std::string_view rest;
    if (startsWithNoCase(url, "https:")) rest = url.substr(6);
    else if (startsWithNoCase(url, "http:")) rest = url.substr(5);
    else return fail(reason, "only http, https and mailto addresses can be opened");
    if (rest.size() < 2 || rest[0] != '/' || rest[1] != '/') return fail(reason, "expected // after the scheme");
    rest = rest.substr(2);
    const size_t end = rest.find_first_of("/?#");
    return validAuthority(rest.substr(0, end), reason);
}

bool Host::openURL(std::string_view url) {
    std::string reason;
    if (!isAcceptableURL(url, &reason)) {
        Log::error("Refused to open the address \"" + printable(url) + "\": " + reason);
        return false;
    }
    State& s = state();
    // Recorded before the system is asked, so a failure there is logged but the address still
    // counts as accepted. The stored string also supplies the terminating null that a string_view
    // need not have.
    s.urls.emplace_back(url);
    Log::info("Opening the address " + s.urls.back());
    if (s.systemOpen && SDL_OpenURL(s.urls.back().c_str()) != 0)
        Log::error("The system could not open " + s.urls.back() + ": " + SDL_GetError());
    return true;
}

// This is the live list: a later openURL may move its elements, and reset empties it.
const std::vector<std::string>& Host::openedURLs() { return state().urls; }
void Host::setSystemOpen(bool on) { state().systemOpen = on; }

void Host::quit() {
    // Repeated requests are logged once until reset clears the flag.
    if (!state().quit) Log::info("The app was asked to quit");
    state().quit = true;
}
bool Host::quitRequested() { return state().quit; }

const std::string& Host::platform() { return state().platform; }

bool Host::isValidPlatform(std::string_view name) { return name == "Android" || name == "iOS" || name == "Desktop"; }

bool Host::setPlatform(std::string_view name) {
    if (!isValidPlatform(name)) return false;
    state().platform = std::string(name);
    return true;
}

bool Host::setDefaultPlatform(std::string_view name) {
    if (!isValidPlatform(name)) return false;
    // Sets both values, so the choice holds at once and not just after the next reset.
    state().defaultPlatform = std::string(name);
    state().platform = std::string(name);
    return true;
}

bool Host::isAndroid() { return state().platform == "Android"; }
bool Host::isIOS() { return state().platform == "iOS"; }
bool Host::isMobile() { return isAndroid() || isIOS(); }

void Host::setScreenshotHook(ScreenshotFn fn) { state().screenshot = std::move(fn); }
const Host::ScreenshotFn& Host::screenshotHook() { return state().screenshot; }

void Host::reset() {
    State& s = state();
    s.urls.clear();
    s.quit = false;
    s.platform = s.defaultPlatform;
}

} // namespace ll
