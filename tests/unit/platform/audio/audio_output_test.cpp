// Sound really reaches a device: the renderer child plays a clip on OpenAL Soft's wave-file writer
// and the test reads back what was written. Each run is its own process, because OpenAL Soft
// reads its configuration once per process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace ll::test {
namespace {

struct Wave {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;   // interleaved, -1..1
    std::string error;
};

uint32_t le32(const std::vector<char>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}
uint16_t le16(const std::vector<char>& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// Reads a RIFF wave file of 16- or 32-bit integer or 32-bit float samples (plain or extensible).
Wave readWave(const std::string& path) {
    Wave w;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        w.error = path + " is not a wave file";
        return w;
    }
    int format = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id(b.data() + at, 4);
        size_t size = le32(b, at + 4);
        const size_t body = at + 8;
        if (id == "fmt ") {
            format = le16(b, body);
            w.channels = le16(b, body + 2);
            w.rate = static_cast<int>(le32(b, body + 4));
            bits = le16(b, body + 14);
            if (format == 0xFFFE && size >= 26) format = le16(b, body + 24);
        } else if (id == "data") {
            // A writer that was not closed leaves the size open: take what is there.
            if (size == 0 || body + size > b.size()) size = b.size() - body;
            const size_t bytes = static_cast<size_t>(bits / 8);
            if (bytes == 0 || w.channels == 0) break;
            for (size_t i = body; i + bytes <= body + size; i += bytes) {
                if (format == 3 && bits == 32) {
                    float f;
                    const uint32_t u = le32(b, i);
                    std::memcpy(&f, &u, 4);
                    w.samples.push_back(f);
                } else if (format == 1 && bits == 16) {
                    w.samples.push_back(static_cast<int16_t>(le16(b, i)) / 32768.0f);
                } else if (format == 1 && bits == 32) {
                    w.samples.push_back(static_cast<float>(static_cast<int32_t>(le32(b, i)) / 2147483648.0));
                } else {
                    w.error = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits);
                    return w;
                }
            }
            return w;
        }
        at = body + size + (size & 1);
    }
    if (w.error.empty()) w.error = path + " has no sound data";
    return w;
}

double rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

float peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// Starts the renderer playing the engine clip for `seconds` on a wave writer writing `out`.
std::unique_ptr<ChildProcess> startRenderer(const std::string& tag, const std::string& out, const std::string& seconds,
                                            const std::string& listenerVolume) {
    ChildProcess::Options options = waveWriterOptions(::testing::TempDir() + "/alsoft-" + tag + ".conf", out);
    options.output = ChildProcess::Output::Inherit;
    return std::make_unique<ChildProcess>(helperProgram("audio_wave_render"),
                                          std::vector<std::string>{"engine", seconds, listenerVolume}, options);
}

TEST(AudioOutput, EngineIsHeardOnTheWaveWriterAndSilencedByTheListenerVolume) {
    const std::string loud = ::testing::TempDir() + "/engine-loud.wav";
    const std::string muted = ::testing::TempDir() + "/engine-muted.wav";
    // Both run at once: the wave writer keeps to real time.
    const auto a = startRenderer("loud", loud, "0.8", "1");
    const auto b = startRenderer("muted", muted, "0.8", "0");
    ASSERT_TRUE(a->started());
    ASSERT_TRUE(b->started());
    EXPECT_EQ(a->finish(), 0) << "the renderer did not play on the wave writer";
    EXPECT_EQ(b->finish(), 0) << "the renderer did not play on the wave writer";

    const Wave heard = readWave(loud);
    ASSERT_TRUE(heard.error.empty()) << heard.error;
    ASSERT_GT(heard.channels, 0);
    const double seconds = static_cast<double>(heard.samples.size()) / heard.channels / heard.rate;
    EXPECT_GT(seconds, 0.5);
    EXPECT_GT(rms(heard.samples), 0.05);
    EXPECT_LT(peak(heard.samples), 1.0f);

    const Wave silent = readWave(muted);
    ASSERT_TRUE(silent.error.empty()) << silent.error;
    EXPECT_GT(silent.samples.size(), heard.samples.size() / 2);
    EXPECT_LT(peak(silent.samples), 1e-4f);
}

} // namespace
} // namespace ll::test
