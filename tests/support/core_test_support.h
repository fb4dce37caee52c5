#pragma once
// Helpers shared by the engine tests: scene files on disk, generated large scenes, and the
// whole-world consistency check.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/core/world.h"

namespace ll::test {

// Writes `text` to a file in the test temp folder and returns its path.
inline std::string sceneFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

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
