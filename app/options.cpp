/*
 * Turns the command line into an Options value and writes the help text, both from one table of
 * rows. parseOptions splits each argument into a name and an optional value, finds the row, checks
 * that a value is present or absent as the row demands, and lets the row's function check and
 * store it. The first bad argument ends the parse with a message. usage walks the same rows in
 * table order, so a new row appears in both.
 */
#include "app/options.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

namespace ll::app {
namespace {

// A null value makes the option a flag: parseOptions then refuses `--name=...` and calls apply
// with an empty string.
struct OptionSpec {
    const char* name;    // "--script"
    const char* value;   // name of its value in the help ("FILE"), or null for a flag
    const char* help;
    // Applies the option; false with `error` (without the option's name) for a bad value.
    std::function<bool(Options&, const std::string& value, std::string& error)> apply;
};

// The message continues the option's name, which parseOptions puts in front: "option --script
// needs a non-empty file name".
bool notEmpty(const std::string& v, const char* what, std::string& error) {
    if (v.empty()) {
        error = std::string("needs a non-empty ") + what;
        return false;
    }
    return true;
}

// Built on the first call and kept, so pointers to its rows stay valid. A flag's function returns
// the result of its assignment, which is true, so a flag cannot fail.
const std::vector<OptionSpec>& table() {
    static const std::vector<OptionSpec> t = {
        {"--headless", nullptr, "run without a window and without a sound device",
         [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
        {"--audio", nullptr,
         "with --headless: open the sound device all the same, and run in real time (sound tests)",
         [](Options& o, const std::string&, std::string&) { return o.audio = true; }},
        {"--script", "FILE", "run the scenario FILE, print its results and exit (0 passed, 1 failed, 2 error)",
         [](Options& o, const std::string& v, std::string& e) { o.script = v; return notEmpty(v, "file name", e); }},
        {"--store", "PATH", "keep the progress in the database at PATH (created when missing)",
         [](Options& o, const std::string& v, std::string& e) { o.store = v; return notEmpty(v, "path", e); }},
        {"--scenes", "FILE", "add the scenes of the build list FILE to the game's own (the tests' scenes)",
         [](Options& o, const std::string& v, std::string& e) { o.scenes = v; return notEmpty(v, "file name", e); }},
        {"--platform", "NAME", "the platform the game believes it runs on: Android, iOS or Desktop",
         [](Options& o, const std::string& v, std::string& e) {
             if (!Host::isValidPlatform(v)) {
                 e = "expects Android, iOS or Desktop, got '" + v + "'";
                 return false;
             }
             o.platform = v;
             return true;
         }},
        {"--autoplay", "LEVEL", "play level LEVEL (0 to 9) by autopilot, print the outcome and exit (0 completed)",
         [](Options& o, const std::string& v, std::string& e) {
             // Exactly one digit: "07", "+3" and "12" are refused, and '7' - '0' gives 7.
             if (v.size() != 1 || v[0] < '0' || v[0] > '9') {
                 e = "expects a level number from 0 to 9, got '" + v + "'";
                 return false;
             }
             o.autoplay = v[0] - '0';
             return true;
         }},
        {"--size", "WxH", "the window's size in pixels, e.g. 2340x1080 (a headless run's screen too)",
         [](Options& o, const std::string& v, std::string& e) {
             int w = 0, h = 0;
             char x = 0, rest = 0;
             // Three filled fields mean number, letter, number with nothing behind: "2340x1080"
             // fills 3, "2340x1080x" fills 4. The character check refuses the signs and blanks
             // that %d would accept, as in "+2340x 1080".
             if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
                 v.find_first_not_of("0123456789xX") != std::string::npos || w < 16 || h < 16 || w > 16384 ||
                 h > 16384) {
                 e = "expects WIDTHxHEIGHT in pixels from 16 to 16384, e.g. 2340x1080, got '" + v + "'";
                 return false;
             }
             o.width = w;
             o.height = h;
             return true;
         }},
        {"--help", nullptr, "show this help and exit", [](Options& o, const std::string&, std::string&) { return o.help = true; }},
        {"--version", nullptr, "show the version and exit",
         [](Options& o, const std::string&, std::string&) { return o.version = true; }},
    };
    return t;
}

} // namespace

// Options are applied as they are read, so on failure `out` may already hold the ones before the
// bad argument.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Only the first equals sign splits: "--store=a=b" gives the name "--store" and the
            // value "a=b".
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : table())
            if (arg == s.name) spec = &s;
        if (!spec) {
            error = arg.rfind("-", 0) == 0 ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
            return false;
        }
        // The name is compared after the split, so `--store=a --store b` counts as a repeat.
        if (!seen.insert(spec->name).second) {
            error = std::string("option ") + spec->name + " is given more than once";
            return false;
        }
        if (spec->value) {
            // A value that begins with two dashes has to be written inline, as `--script=--name`.
            // An empty inline value, `--script=`, does not take the next argument; it goes on to
            // the row's own check.
            if (!inlineValue) {
                // "--script --headless": the value was forgotten.
                if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) {
                    error = std::string("option ") + spec->name + " needs a " + spec->value;
                    return false;
                }
                // Steps past the value so that the loop does not read it as an option.
                value = argv[++i];
            }
        } else if (inlineValue) {
            error = std::string("option ") + spec->name + " takes no value";
            return false;
        }
        std::string why;
        if (!spec->apply(out, value, why)) {
            error = std::string("option ") + spec->name + " " + why;
            return false;
        }
    }
    return true;
}

std::string usage() {
    std::string s =
        "Usage: lifeline [OPTIONS]\n"
        "Lifeline, a rescue-driving game. Without options it opens a window and starts the game.\n\n"
        "Options:\n";
    for (const OptionSpec& o : table()) {
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Help texts line up at column 20: "  --platform NAME" has 17 characters and gets 3
        // blanks. A left part of 20 or more gets two blanks instead, so that it never touches its
        // help text.
        if (left.size() < 20) left.resize(20, ' ');
        else left += "  ";
        s += left + o.help + "\n";
    }
    s += "\nExamples:\n"
         "  lifeline\n"
         "  lifeline --headless --script tests/scenarios/selectors.scenario\n";
    return s;
}

} // namespace ll::app
