#pragma once
// Scenario files as text: one command a line, words separated by spaces or tabs, double quotes
// around a word with spaces (\" and \\ inside), '#' starting a comment. A '#' opens a comment
// when it starts the line's first word or stands alone as a word ("tap #Player  # the truck"):
// "#Tag" further on is a selector.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scenario/scenario_api.h"

namespace ll::scenario {

struct ScriptLine {
    int number = 0;   // 1-based line in the file
    std::vector<Word> words;
};

struct Script {
    std::string file;
    std::vector<ScriptLine> lines;   // only lines with a command
};

// Splits one line; false with `error` set for an unterminated quote.
bool splitLine(std::string_view line, std::vector<Word>& out, std::string& error);
// Parses a whole file's text; false with `error` and `errorLine` for the first malformed line.
bool parseScript(std::string_view text, const std::string& file, Script& out, std::string& error, int& errorLine);
// Reads and parses a file; an unreadable file is reported with errorLine 0.
bool loadScript(const std::string& path, Script& out, std::string& error, int& errorLine);

} // namespace ll::scenario
