#pragma once
// What the engine core's tests share beyond the test context: generated large scenes and the
// whole-world consistency check.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "tests/support/test_context.h"

namespace ll::test {

// A scene of `roots` roots with `childrenPerRoot` children each; every `componentEvery`-th child
// carries a Recorder labelled by its path. `extra` is inserted as one more root object (JSON text)
// after the first half of the roots, so a test can put a special object in the middle of the build.
inline std::string bigSceneText(int roots, int childrenPerRoot, int componentEvery, const std::string& extra = "") {
    std::string s = "{\"objects\":[\n";
    for (int r = 0; r < roots; ++r) {
        if (r) s += ",\n";
        if (r == roots / 2 && !extra.empty()) s += extra + ",\n";
        s += "{\"name\":\"R" + std::to_string(r) + "\",\"position\":[" + std::to_string(r) + ",0,0],\"children\":[";
        for (int c = 0; c < childrenPerRoot; ++c) {
            if (c) s += ",";
            s += "{\"name\":\"C" + std::to_string(c) + "\"";
            if (componentEvery > 0 && c % componentEvery == 0)
                s += ",\"components\":[{\"type\":\"Recorder\",\"label\":\"R" + std::to_string(r) + "C" + std::to_string(c) + "\"}]";
            s += "}";
        }
        s += "]}";
    }
    s += "\n]}\n";
    return s;
}

inline ::testing::AssertionResult worldConsistent() {
    std::string report;
    if (World::instance().checkConsistency(report)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << report;
}

} // namespace ll::test
