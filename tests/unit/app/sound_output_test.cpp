// What the player hears: the game runs a scenario headless but with its sound device (--audio),
// OpenAL Soft writes what it mixes to a wave file, and sox measures the last 1.5 seconds of it.
// Each run is its own process, because OpenAL Soft reads its configuration once per process;
// the runs of a test go side by side, since the wave writer keeps to real time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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
    pid_t pid = -1;
    int status = -1;
    std::string wave, log;
    Level tail;
    std::string error;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
    const std::string conf = dir + "/alsoft-" + r.name + ".conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << r.wave << "\n";
    std::remove(r.wave.c_str());

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ALSOFT_", 7) != 0) env.emplace_back(*e);
    env.push_back("ALSOFT_CONF=" + conf);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {LL_LIFELINE_EXE, "--headless", "--audio", "--script",
                                     std::string(LL_TEST_DATA_DIR) + "/sound/" + r.name + ".scenario"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, r.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (posix_spawn(&r.pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) r.pid = -1;
    posix_spawn_file_actions_destroy(&files);
}

void finish(Recording& r) {
    if (r.pid <= 0) {
        r.error = "the game could not be started";
        return;
    }
    int st = 0;
    if (waitpid(r.pid, &st, 0) != r.pid) {
        r.error = "lost the game's process";
        return;
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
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
