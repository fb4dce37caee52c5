#pragma once
// The game's debug log: plain lines at information or error level, written to stderr and kept
// in memory so that scenarios can check what was logged.
#include <string>
#include <string_view>
#include <vector>

namespace ll {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // A copy of the lines captured since the last clear (capture is always on; the buffer is
    // bounded). A copy, because loader threads may log while the main thread reads.
    static std::vector<LogLine> captured();
    static size_t capturedCount();
    static void clearCaptured();

    // When false, nothing is echoed to stderr (the capture still happens).
    static void setEcho(bool echo);
    static bool echo();
};

} // namespace ll
