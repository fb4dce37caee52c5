#include "platform/core/json_text.h"

#include <algorithm>

namespace ll {
namespace {

void locate(std::string_view text, size_t offset, JsonTextError& error) {
    error.line = 1;
    error.column = 1;
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++error.line;
            error.column = 1;
        } else {
            ++error.column;
        }
    }
}

// Offset of the bracket that opens level maxDepth + 1, or npos. Brackets inside strings do
// not count; a broken string is left to the parser to report.
size_t tooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

} // namespace

bool parseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error, int maxDepth) {
    if (const size_t deep = tooDeepAt(text, maxDepth); deep != std::string_view::npos) {
        locate(text, deep, error);
        error.message = "arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is 1-based: the byte the parser stopped at.
        locate(text, e.byte ? e.byte - 1 : 0, error);
        std::string what = e.what();
        const size_t p = what.find("parse error");
        error.message = "syntax error: " + (p == std::string::npos ? what : what.substr(p));
        return false;
    } catch (const nlohmann::json::out_of_range& e) {
        // Only a number beyond a double's range gets here ("number overflow parsing '1e400'"); the
        // parser does not say where, so find the number's text.
        std::string what = e.what();
        const size_t open = what.find('\'');
        const size_t close = what.rfind('\'');
        std::string number;
        if (open != std::string::npos && close > open) number = what.substr(open + 1, close - open - 1);
        locate(text, number.empty() ? 0 : std::min(text.find(number), text.size()), error);
        error.message = "number out of range: " + (number.empty() ? what : number);
        return false;
    } catch (const nlohmann::json::exception& e) {
        locate(text, 0, error);
        error.message = std::string("cannot read the JSON document: ") + e.what();
        return false;
    }
}

} // namespace ll
