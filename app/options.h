#pragma once
// The command line of the lifeline executable. Every option is one row of a table (options.cpp),
// which also writes --help.
#include <string>

namespace ll::app {

struct Options {
    bool headless = false;
    bool audio = false;     // --audio: a headless run opens the sound device too
    std::string script;     // --script FILE
    std::string store;      // --store PATH
    std::string scenes;     // --scenes FILE: a build list of more scenes (the tests')
    std::string platform;   // --platform NAME; empty: Desktop
    int autoplay = -1;      // --autoplay LEVEL; -1: none
    int width = 0;          // --size WxH: the window's size (and a headless run's screen); 0: 1280x720
    int height = 0;
    bool help = false;
    bool version = false;
};

// Parses argv. On a wrong option or a missing or invalid value returns false with `error` naming
// the option (the caller prints it with a hint to --help and exits with status 2).
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);
// The --help text.
std::string usage();

} // namespace ll::app
