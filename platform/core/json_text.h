#pragma once
// Designer JSON files (scenes, the level catalogue, the build list, ad settings) are parsed here,
// so that every reader reports a broken file the same way: the line and column of the fault and
// what is wrong there. Besides syntax errors that covers numbers a double cannot hold (1e400) and
// arrays or objects nested deeper than any designer file needs, which the readers' recursive
// walks and the error texts' renderings of values could not handle.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ll {

// Deepest nesting of arrays and objects a designer file may use.
constexpr int kMaxJsonDepth = 256;

struct JsonTextError {
    size_t line = 0;       // 1-based
    size_t column = 0;     // 1-based, in bytes
    std::string message;   // "syntax error: ...", "number out of range: 1e400", ...
};

// Parses `text` into `out`; false with `error` filled when the text is not a usable JSON document.
// `maxDepth` is lower for a piece of a larger document that starts that deep inside it.
bool parseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error, int maxDepth = kMaxJsonDepth);

} // namespace ll
