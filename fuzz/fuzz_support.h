#pragma once
// Shared by the fuzz targets: the engine set up once per process as the game's headless runs set
// it up, a private temporary folder, and a check that stops the run when an invariant breaks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ll::fuzz {

// The engine started as a headless game run starts it (log echo off, the store on a temporary
// file, silent sound, headless ads) and the game installed on it. Safe to call often.
void initEngine();

// A folder of this process's own, removed at exit.
const std::string& scratchDir();

// Ends the run with a message when `ok` is false: a failed invariant is a crash to libFuzzer.
void require(bool ok, std::string_view what, std::string_view detail = {});

// The input as text.
inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

} // namespace ll::fuzz
