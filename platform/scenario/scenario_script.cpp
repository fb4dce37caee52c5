/*
 * Turns scenario text into numbered lists of words. loadScript reads a whole file into memory,
 * parseScript cuts the text at newlines, and splitLine cuts each line into words. The first
 * problem ends the parse: splitLine words the message and parseScript adds the line number. No
 * command is known here; words are passed on as written, with a note of whether they began with a
 * quote.
 */
#include "platform/scenario/scenario_script.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ll::scenario {

bool splitLine(std::string_view line, std::vector<Word>& out, std::string& error) {
    out.clear();
    size_t i = 0;
    const size_t n = line.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < n) {
        while (i < n && isSpace(line[i])) ++i;
        if (i >= n) break;
        if (line[i] == '#' && (out.empty() || i + 1 >= n || isSpace(line[i + 1]))) break;   // comment
        Word w;
        // Only a leading quote marks the word as quoted: x"1" yields the text x1 and counts as
        // plain.
        w.quoted = line[i] == '"';
        while (i < n && !isSpace(line[i])) {
            // A quote may open in mid-word, and touching pieces join, so a"b c"d is the single
            // word ab cd.
            if (line[i] != '"') {
                w.text += line[i++];
                continue;
            }
            const size_t open = i++;
            bool closed = false;
            while (i < n) {
                const char c = line[i];
                // A backslash before any other character is kept as an ordinary one.
                if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    w.text += line[i + 1];
                    i += 2;
                } else if (c == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    w.text += c;
                    ++i;
                }
            }
            if (!closed) {
                error = "unterminated quote starting at column " + std::to_string(open + 1);
                return false;
            }
        }
        out.push_back(std::move(w));
    }
    return true;
}

bool parseScript(std::string_view text, const std::string& file, Script& out, std::string& error, int& errorLine) {
    out.file = file;
    out.lines.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    size_t pos = 0;
    // With <=, an empty text still counts as one line, as does the empty piece after a final
    // newline; the break below ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        ++number;
        ScriptLine sl;
        sl.number = number;
        if (line.find('\0') != std::string_view::npos) {
            error = "the line holds a NUL byte";
            errorLine = number;
            return false;
        }
        if (!splitLine(line, sl.words, error)) {
            errorLine = number;
            return false;
        }
        // Lines without words are dropped after being counted, so the numbers still match the
        // file.
        if (!sl.words.empty()) out.lines.push_back(std::move(sl));
        if (end == text.size()) break;
        pos = end + 1;
    }
    return true;
}

bool loadScript(const std::string& path, Script& out, std::string& error, int& errorLine) {
    errorLine = 0;
    // A directory opens as a stream that reads as empty, which would run nothing and pass.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a directory, not a scenario file";
        return false;
    }
    // Cleared so that a failed open cannot report a stale errno; if the stream sets none, EIO is
    // reported.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot read the scenario file: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the scenario file";
        return false;
    }
    return parseScript(ss.str(), path, out, error, errorLine);
}

} // namespace ll::scenario
