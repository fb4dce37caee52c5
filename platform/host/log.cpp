/*
 * Keeps log lines in a bounded list in memory and echoes them to stderr. info and error both go
 * through write, which stores and prints under one mutex, so both places show the lines in the
 * same order.
 */
#include "platform/host/log.h"

#include <cstdio>
#include <mutex>

namespace ll {
namespace {
// The scenario runner reads the capture between frames; background loaders may log too.
std::mutex g_mutex;
std::vector<LogLine> g_lines;
bool g_echo = true;
constexpr size_t kMaxCaptured = 200000;
} // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    // Dropping the older 100000 lines at once avoids shifting the list on each new line;
    // capturedCount can therefore go down without a clear.
    if (g_lines.size() >= kMaxCaptured)
        g_lines.erase(g_lines.begin(), g_lines.begin() + kMaxCaptured / 2);
    g_lines.push_back({level, std::string(text)});
    if (g_echo) {
        // The explicit length is needed because a string_view may not end in a null.
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "[error] " : "",
                     static_cast<int>(text.size()), text.data());
    }
}

std::vector<LogLine> Log::captured() {
    std::lock_guard lock(g_mutex);
    return g_lines;
}

size_t Log::capturedCount() {
    std::lock_guard lock(g_mutex);
    return g_lines.size();
}

void Log::clearCaptured() {
    std::lock_guard lock(g_mutex);
    g_lines.clear();
}

void Log::setEcho(bool echo) { g_echo = echo; }
bool Log::echo() { return g_echo; }

} // namespace ll
