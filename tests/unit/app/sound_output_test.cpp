// What the player hears: the game runs a scenario headless but with its sound device (--audio),
// OpenAL Soft writes what it mixes to a wave file, and sox measures the last 1.5 seconds of it.
// Each run is its own process, because OpenAL Soft reads its configuration once per process;
// the runs of a test go side by side, since the wave writer keeps to real time.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// The part of a recording that is measured: the end, well after the scenario set things up.
constexpr const char* kTail = "1.5";
// Louder than this (RMS) is heard; a peak below the other is silence.
constexpr double kHeard = 0.01;
constexpr double kSilent = 1e-4;

struct Level {
    double rms = -1.0;
    double peak = -1.0;
    double seconds = -1.0;
};

struct Recording {
    std::string name;   // tests/data/sound/NAME.scenario
    std::unique_ptr<ChildProcess> game;
    int status = -1;
    std::string wave, log;
    Level tail;
    std::string error;
};

std::string capture(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

bool haveSox() { return capture("sox --version 2>/dev/null").find("SoX") != std::string::npos; }

// The number after "LABEL:" in sox's stat report, or -1.
double statValue(const std::string& report, const std::string& label) {
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(label, 0) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        try {
            return std::stod(line.substr(colon + 1));
        } catch (...) {
            return -1.0;
        }
    }
    return -1.0;
}

void start(Recording& r) {
    const std::string dir = ::testing::TempDir();
    r.wave = dir + "/sound-" + r.name + ".wav";
    r.log = dir + "/sound-" + r.name + ".log";
    ChildProcess::Options options = waveWriterOptions(dir + "/alsoft-" + r.name + ".conf", r.wave);
    options.output = ChildProcess::Output::File;
    options.outputFile = r.log;
    r.game = std::make_unique<ChildProcess>(
        LL_LIFELINE_EXE,
        std::vector<std::string>{"--headless", "--audio", "--scenes", LL_TEST_SCENES, "--script", std::string(LL_TEST_DATA_DIR) + "/sound/" + r.name + ".scenario"},
        options);
}

void finish(Recording& r) {
    if (!r.game->started()) {
        r.error = "the game could not be started";
        return;
    }
    r.status = r.game->finish();
    const std::string output = readFile(r.log);
    if (r.status != 0) {
        r.error = "the scenario did not pass (exit " + std::to_string(r.status) + "):\n" + output;
        return;
    }
    if (output.find("Audio: playing on") == std::string::npos) {
        r.error = "the game opened no sound device:\n" + output;
        return;
    }
    const std::string report = capture("sox '" + r.wave + "' -n trim -" + kTail + " stat 2>&1");
    r.tail.rms = statValue(report, "RMS     amplitude");
    r.tail.peak = statValue(report, "Maximum amplitude");
    r.tail.seconds = statValue(report, "Length (seconds)");
    if (r.tail.rms < 0 || r.tail.peak < 0 || r.tail.seconds < 1.4) r.error = "sox could not measure " + r.wave + ":\n" + report;
}

// Plays the named scenarios side by side and measures each recording's end.
std::map<std::string, Recording> listen(const std::vector<std::string>& names) {
    std::map<std::string, Recording> runs;
    for (const auto& n : names) {
        Recording& r = runs[n];
        r.name = n;
        start(r);
    }
    for (auto& [n, r] : runs) finish(r);
    return runs;
}

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSox()) GTEST_SKIP() << "sox is not installed (apt-get install sox)";
    }
    // The runs, every one of them measured; a run that failed is reported with its output.
    static std::map<std::string, Recording> heard(const std::vector<std::string>& names) {
        auto runs = listen(names);
        for (const auto& [n, r] : runs) EXPECT_EQ(r.error, "") << n;
        return runs;
    }
};

TEST_F(SoundOutput, TheLevelMusicIsHeardAndComesBackWithTheSound) {
    auto runs = heard({"level_music", "level_sound_back_on"});
    for (const auto& [n, r] : runs) {
        if (!r.error.empty()) continue;
        EXPECT_GT(r.tail.rms, kHeard) << n;
        // Loud, not clipped.
        EXPECT_LT(r.tail.peak, 0.99) << n;
    }
}

TEST_F(SoundOutput, SoundOffSilencesEverySoundOfTheGame) {
    // Switched off in the start menu before the level; in the level's settings while it plays
    // (buttons pressed afterwards); and over a running engine and the music.
    auto runs = heard({"menu_sound_off", "level_sound_off", "engine_sound_off"});
    for (const auto& [n, r] : runs)
        if (r.error.empty()) {
            EXPECT_LT(r.tail.peak, kSilent) << n << " should be silent; RMS " << r.tail.rms;
        }
}

TEST_F(SoundOutput, MusicOffSilencesOnlyTheMusic) {
    auto runs = heard({"level_music_off", "engine_music_off", "engine_and_music", "level_music"});
    for (const auto& [n, r] : runs)
        if (!r.error.empty()) return;
    // The level alone falls silent: the music has stopped, not just quietened.
    EXPECT_LT(runs["level_music_off"].tail.peak, kSilent) << "RMS " << runs["level_music_off"].tail.rms;
    // The engine goes on.
    const double engine = runs["engine_music_off"].tail.rms;
    EXPECT_GT(engine, kHeard);
    // And what went missing is the music: engine and music together carry the music's energy
    // on top of the engine's (the two are unrelated, so their powers add).
    const double both = runs["engine_and_music"].tail.rms;
    const double music = runs["level_music"].tail.rms;
    EXPECT_GT(both * both - engine * engine, 0.3 * music * music)
        << "engine and music " << both << ", engine " << engine << ", music " << music;
}

TEST_F(SoundOutput, ButtonPressesClick) {
    auto runs = heard({"level_clicks", "level_music_off"});
    if (!runs["level_clicks"].error.empty() || !runs["level_music_off"].error.empty()) return;
    // The same level and music switch; only the presses differ.
    EXPECT_GT(runs["level_clicks"].tail.peak, 0.05) << "RMS " << runs["level_clicks"].tail.rms;
    EXPECT_GT(runs["level_clicks"].tail.rms, kHeard / 2);
    EXPECT_LT(runs["level_music_off"].tail.peak, kSilent);
}

} // namespace
} // namespace ll::test
