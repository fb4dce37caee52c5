#include "platform/audio/clips.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/random.h"

namespace ll {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr int kRate = Clips::kSampleRate;

float midiToHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

enum class Wave { Sine, Triangle, Square, Saw, Bell };

// One period of a waveform at phase p (0..1), summed from its first `harmonics` partials.
float waveSum(Wave w, float p, int harmonics) {
    float v = 0.0f;
    switch (w) {
    case Wave::Sine:
        return std::sin(kTwoPi * p);
    case Wave::Triangle:
        for (int k = 1; k <= harmonics; k += 2)
            v += ((k / 2) % 2 ? -1.0f : 1.0f) * std::sin(kTwoPi * k * p) / static_cast<float>(k * k);
        return v * 8.0f / (kPi * kPi);
    case Wave::Square:
        for (int k = 1; k <= harmonics; k += 2) v += std::sin(kTwoPi * k * p) / k;
        return v * 4.0f / kPi * 0.8f;
    case Wave::Saw:
        for (int k = 1; k <= harmonics; ++k) v += std::sin(kTwoPi * k * p) / k;
        return v * 2.0f / kPi * 0.8f;
    case Wave::Bell:
        break;
    }
    return 0.0f;
}

constexpr int kTableSize = 2048;
constexpr int kMaxHarmonics = 12;
// Wave tables by waveform and number of partials. Defined before the warm-up thread (below), so
// that they outlive it at exit.
std::vector<float> g_tables[5][kMaxHarmonics + 1];
std::once_flag g_tableOnce[5][kMaxHarmonics + 1];

// The table of a waveform band-limited to the partials below the Nyquist frequency at `freq`, so
// that high notes do not alias into hiss. Built on first use, once, whichever thread asks first
// (different clips may be built on different threads at the same time).
const float* tableFor(Wave w, float freq) {
    const int harmonics = std::clamp(static_cast<int>(kRate * 0.45f / std::max(freq, 1.0f)), 1, kMaxHarmonics);
    const int wave = static_cast<int>(w);
    std::vector<float>& table = g_tables[wave][harmonics];
    std::call_once(g_tableOnce[wave][harmonics], [&] {
        table.resize(kTableSize + 1);
        for (int i = 0; i <= kTableSize; ++i)
            table[static_cast<size_t>(i)] = waveSum(w, static_cast<float>(i) / kTableSize, harmonics);
    });
    return table.data();
}

// One period of a table at phase p (0..1), interpolated.
float readTable(const float* table, float p) {
    const float x = p * kTableSize;
    const int i = std::clamp(static_cast<int>(x), 0, kTableSize - 1);
    const float f = x - static_cast<float>(i);
    return table[i] * (1.0f - f) + table[i + 1] * f;
}

float waveAt(Wave w, float p, float freq) {
    if (w == Wave::Bell) {
        // A struck bar: the fundamental with a bright inharmonic partial.
        return 0.7f * std::sin(kTwoPi * p) + 0.3f * std::sin(kTwoPi * 2.76f * p);
    }
    return readTable(tableFor(w, freq), p - std::floor(p));
}

// Attack, decay to a sustain level, release after the note's length.
struct Envelope {
    float attack = 0.01f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.1f;

    float at(float t, float length) const {
        if (t < 0.0f) return 0.0f;
        float level;
        if (t < attack) level = t / attack;
        else if (t < attack + decay) level = 1.0f - (1.0f - sustain) * (t - attack) / decay;
        else level = sustain;
        if (t > length) {
            const float r = (t - length) / release;
            if (r >= 1.0f) return 0.0f;
            // Release from wherever the note was when it ended.
            const float atEnd = at(std::min(length, attack + decay), length + 1.0f);
            return atEnd * (1.0f - r);
        }
        return level;
    }
    float span(float length) const { return length + release; }
};

// A one-millisecond rise, so that hits start without a pop.
float onset(float t) { return std::min(1.0f, t * 1000.0f); }

// A mono mix buffer. A looping buffer wraps what sounds past its end back to its beginning, so
// the tails of the last notes ring into the first ones and the loop has no seam.
class Mix {
public:
    Mix(float seconds, bool wraps)
        : data_(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f), wraps_(wraps) {}

    size_t size() const { return data_.size(); }
    float seconds() const { return static_cast<float>(data_.size()) / kRate; }

    void add(long index, float v) {
        const long n = static_cast<long>(data_.size());
        if (wraps_) {
            if (index >= n) index -= n;   // the common case: a tail ringing past the end once
            if (index < 0 || index >= n) index = ((index % n) + n) % n;
        } else if (index < 0 || index >= n) {
            return;
        }
        data_[static_cast<size_t>(index)] += v;
    }

    // A pitched note with vibrato depth in semitones.
    void note(float start, float length, float freq, float amp, Wave w, const Envelope& env,
              float vibratoDepth = 0.0f, float vibratoRate = 5.0f, float detune = 0.0f) {
        const long first = std::lround(start * kRate);
        const long count = std::lround(env.span(length) * kRate);
        float phase = 0.0f;
        const float f0 = freq * std::pow(2.0f, detune / 1200.0f);
        // Partials chosen for the highest the vibrato goes.
        const float* table = w == Wave::Bell ? nullptr : tableFor(w, f0 * std::exp2(vibratoDepth / 12.0f));
        for (long i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kRate;
            float f = f0;
            if (vibratoDepth > 0.0f)
                f *= std::exp2(vibratoDepth * std::sin(kTwoPi * vibratoRate * t) / 12.0f);
            const float wave = table ? readTable(table, phase) : waveAt(w, phase, f);
            add(first + i, amp * env.at(t, length) * wave);
            phase += f / kRate;
            phase -= std::floor(phase);
        }
    }

    // A drum hit: a sine falling from `fromHz` to `toHz` with an exponential decay.
    void thump(float start, float fromHz, float toHz, float decay, float amp) {
        const long first = std::lround(start * kRate);
        const long count = std::lround(decay * 6.0f * kRate);
        float phase = 0.0f;
        for (long i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float f = toHz + (fromHz - toHz) * std::exp(-t / (decay * 0.4f));
            add(first + i, amp * onset(t) * std::exp(-t / decay) * std::sin(kTwoPi * phase));
            phase += f / kRate;
            phase -= std::floor(phase);
        }
    }

    // A burst of noise; `brightness` 0..1 chooses between a dull thud and a bright hiss.
    void noise(float start, float decay, float amp, float brightness, Random& rng) {
        const long first = std::lround(start * kRate);
        const long count = std::lround(decay * 6.0f * kRate);
        float low = 0.0f;
        for (long i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float white = rng.between(-1.0f, 1.0f);
            low += (white - low) * (1.0f - brightness * 0.9f) * 0.5f;
            const float v = brightness > 0.5f ? white - low : low;
            add(first + i, amp * onset(t) * std::exp(-t / decay) * v);
        }
    }

    float* data() { return data_.data(); }

    // Scales to the given peak and converts to 16-bit samples.
    std::vector<int16_t> finish(float peak) const {
        float maxAbs = 0.0f;
        for (float v : data_) maxAbs = std::max(maxAbs, std::fabs(v));
        const float gain = maxAbs > 0.0f ? peak / maxAbs : 0.0f;
        std::vector<int16_t> out(data_.size());
        for (size_t i = 0; i < data_.size(); ++i) {
            float v = data_[i] * gain;
            // A non-looping clip fades out over its last 5 ms so it never ends on a click.
            if (!wraps_) {
                const size_t left = data_.size() - i;
                const size_t fade = kRate / 200;
                if (left < fade) v *= static_cast<float>(left) / fade;
            }
            out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        }
        return out;
    }

private:
    std::vector<float> data_;
    bool wraps_;
};

// Noise that repeats seamlessly: periodic white noise through a one-pole low-pass run twice round
// the loop, so the filter is in its steady state at the seam.
std::vector<float> loopedNoise(size_t n, float cutoffHz, Random& rng) {
    std::vector<float> white(n), out(n);
    for (float& w : white) w = rng.between(-1.0f, 1.0f);
    const float a = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate);
    float y = 0.0f;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            y += a * (white[i] - y);
            if (pass == 1) out[i] = y;
        }
    return out;
}

struct Chord {
    int root;            // midi note of the bass
    int tones[3];        // midi notes of the triad
};

// A tune: four bars of a chord progression with bass, pad, arpeggio and a lead line.
struct Tune {
    float bpm;
    std::vector<Chord> bars;
    std::vector<std::pair<int, float>> melody;   // (midi note or 0 for rest, beats)
    bool drums;
};

// A tune mixed a part at a time: each bar's pad, then each bar's rhythm and arpeggio, then the
// lead line, in the order a single pass mixes them, so the samples are the same either way. A
// load with no thread to spare mixes one part a frame instead of the whole tune in one.
class TuneMix {
public:
    TuneMix(std::string name, Tune tune)
        : name_(std::move(name)), tune_(std::move(tune)), beat_(60.0f / tune_.bpm), bar_(beat_ * 4.0f),
          mix_(bar_ * static_cast<float>(tune_.bars.size()), true), rng_(7) {}

    size_t parts() const { return tune_.bars.size() * 2 + 1; }

    // Mixes part `part`; parts go in order, each once.
    void mixPart(size_t part) {
        if (part + 1 == parts()) return mixLead();
        const size_t b = part / 2;
        if (part % 2 == 0) mixPad(b);
        else mixRhythm(b);
    }

    AudioClip finish() const {
        AudioClip clip;
        clip.name = name_;
        clip.sampleRate = kRate;
        clip.samples = mix_.finish(0.8f);
        clip.seamless = true;
        return clip;
    }

private:
    static constexpr Envelope kPad{0.25f, 0.4f, 0.8f, 0.5f};
    static constexpr Envelope kBass{0.01f, 0.2f, 0.6f, 0.08f};
    static constexpr Envelope kPluck{0.005f, 0.15f, 0.2f, 0.15f};
    static constexpr Envelope kLead{0.03f, 0.15f, 0.7f, 0.12f};

    float barStart(size_t b) const { return bar_ * static_cast<float>(b); }

    // Pad: the triad held for the bar, two slightly detuned voices for warmth.
    void mixPad(size_t b) {
        const float t0 = barStart(b);
        for (int tone : tune_.bars[b].tones) {
            mix_.note(t0, bar_ - 0.2f, midiToHz(tone), 0.05f, Wave::Triangle, kPad, 0.0f, 0.0f, -6.0f);
            mix_.note(t0, bar_ - 0.2f, midiToHz(tone), 0.05f, Wave::Triangle, kPad, 0.0f, 0.0f, 6.0f);
        }
    }

    void mixRhythm(size_t b) {
        const Chord& c = tune_.bars[b];
        const float t0 = barStart(b);
        const float beat = beat_;
        if (tune_.drums) {
            // Driving eighth-note bass, kick on every beat, snare on two and four, off-beat hats.
            for (int e = 0; e < 8; ++e)
                mix_.note(t0 + e * beat / 2, beat / 2 - 0.05f, midiToHz(c.root + (e == 7 ? 7 : 0)), 0.16f, Wave::Saw, kBass);
            for (int q = 0; q < 4; ++q) {
                mix_.thump(t0 + q * beat, 140.0f, 48.0f, 0.07f, 0.5f);
                if (q % 2 == 1) {
                    mix_.noise(t0 + q * beat, 0.05f, 0.18f, 0.3f, rng_);
                    mix_.thump(t0 + q * beat, 220.0f, 180.0f, 0.04f, 0.12f);
                }
                mix_.noise(t0 + q * beat + beat / 2, 0.015f, 0.08f, 1.0f, rng_);
            }
        } else {
            // Calm bass on beats one and three.
            mix_.note(t0, beat * 1.8f, midiToHz(c.root), 0.2f, Wave::Sine, kBass);
            mix_.note(t0 + 2 * beat, beat * 1.8f, midiToHz(c.root + 12), 0.12f, Wave::Sine, kBass);
        }
        // Arpeggio in eighth notes over the chord, an octave up.
        static constexpr int kPattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e)
            mix_.note(t0 + e * beat / 2, beat / 2, midiToHz(c.tones[kPattern[e]] + 12), 0.06f, Wave::Sine, kPluck);
    }

    void mixLead() {
        float t = 0.0f;
        for (const auto& [note, beats] : tune_.melody) {
            const float length = beats * beat_;
            if (note > 0)
                mix_.note(t, length * 0.9f, midiToHz(note), 0.11f, tune_.drums ? Wave::Square : Wave::Triangle, kLead, 0.15f, 5.5f);
            t += length;
        }
    }

    std::string name_;
    Tune tune_;
    float beat_;
    float bar_;
    Mix mix_;
    Random rng_;
};

AudioClip makeTune(const std::string& name, const Tune& tune) {
    TuneMix mix(name, tune);
    for (size_t part = 0; part < mix.parts(); ++part) mix.mixPart(part);
    return mix.finish();
}

Tune menuTune() {
    // C, A minor, F, G at an easy pace.
    return Tune{
        100.0f,
        {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {59, 62, 67}}},
        {{76, 1.5f}, {74, 0.5f}, {72, 1.0f}, {67, 1.0f},
         {69, 1.5f}, {72, 0.5f}, {76, 2.0f},
         {77, 1.0f}, {76, 1.0f}, {72, 1.0f}, {69, 1.0f},
         {71, 1.0f}, {74, 1.0f}, {67, 2.0f}},
        false};
}

Tune levelTune() {
    // A minor, F, C, G with a beat under it.
    return Tune{
        128.0f,
        {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}},
        {{69, 0.5f}, {72, 0.5f}, {76, 1.0f}, {74, 0.5f}, {72, 0.5f}, {69, 1.0f},
         {72, 0.5f}, {77, 0.5f}, {76, 1.0f}, {72, 1.0f}, {0, 1.0f},
         {67, 0.5f}, {72, 0.5f}, {76, 1.0f}, {79, 1.0f}, {76, 1.0f},
         {74, 1.0f}, {71, 1.0f}, {67, 1.5f}, {0, 0.5f}},
        true};
}

AudioClip makeMenuMusic() { return makeTune("menuMusic", menuTune()); }
AudioClip makeLevelMusic() { return makeTune("levelMusic", levelTune()); }

AudioClip makeEngine() {
    // One second of a four-stroke rumble: firing pulses at 40 Hz with their harmonics, a slower
    // beat between cylinders and a low mechanical noise. Every frequency makes whole cycles in
    // the loop, so it repeats without a seam; the game raises the pitch with the revs.
    Mix mix(1.0f, true);
    Random rng(11);
    const std::vector<float> grit = loopedNoise(mix.size(), 300.0f, rng);
    float* d = mix.data();
    for (size_t i = 0; i < mix.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float v = 0.0f;
        for (int k = 1; k <= 10; ++k) v += std::sin(kTwoPi * 40.0f * k * t + k * 0.7f) / (k * 0.9f);
        v += 0.6f * std::sin(kTwoPi * 20.0f * t);
        const float beatMod = 0.75f + 0.25f * std::sin(kTwoPi * 10.0f * t);
        d[i] = v * beatMod * 0.5f + grit[i] * 3.0f;
    }
    AudioClip clip{"engine", kRate, mix.finish(0.75f), true};
    return clip;
}

AudioClip makeHelicopter() {
    // One second of rotor: ten blade passes (a chopped noise burst with a low thump each), a
    // turbine whine and wind underneath.
    Mix mix(1.0f, true);
    Random rng(23);
    const std::vector<float> wind = loopedNoise(mix.size(), 500.0f, rng);
    float* d = mix.data();
    for (size_t i = 0; i < mix.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        d[i] = wind[i] * 1.5f + 0.03f * std::sin(kTwoPi * 620.0f * t) + 0.015f * std::sin(kTwoPi * 1240.0f * t);
    }
    for (int pass = 0; pass < 10; ++pass) {
        const float at = pass * 0.1f;
        mix.noise(at, 0.035f, 0.45f, 0.2f, rng);
        mix.thump(at, 90.0f, 55.0f, 0.04f, 0.5f);
    }
    AudioClip clip{"helicopter", kRate, mix.finish(0.8f), true};
    return clip;
}

AudioClip makeSiren() {
    // Two-tone: high for half a second, low for half a second. Both tones make whole cycles in
    // their half, so the phase meets itself at the seam.
    Mix mix(1.0f, true);
    float* d = mix.data();
    float phase = 0.0f;
    for (size_t i = 0; i < mix.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = t < 0.5f ? 960.0f : 770.0f;
        d[i] = waveAt(Wave::Square, phase, f) * 0.6f + std::sin(kTwoPi * phase) * 0.4f;
        phase += f / kRate;
        phase -= std::floor(phase);
    }
    AudioClip clip{"siren", kRate, mix.finish(0.5f), true};
    return clip;
}

AudioClip makeClick() {
    Mix mix(0.05f, false);
    Random rng(3);
    mix.note(0.0f, 0.004f, 1800.0f, 0.6f, Wave::Sine, Envelope{0.0005f, 0.01f, 0.3f, 0.025f});
    mix.noise(0.0f, 0.003f, 0.4f, 1.0f, rng);
    AudioClip clip{"click", kRate, mix.finish(0.7f), false};
    return clip;
}

AudioClip makeCash() {
    // The drawer, two coin notes, then a sparkle up the chord.
    Mix mix(1.0f, false);
    Random rng(5);
    mix.noise(0.0f, 0.03f, 0.3f, 0.6f, rng);
    const Envelope ding{0.002f, 0.3f, 0.0f, 0.05f};
    mix.note(0.05f, 0.08f, midiToHz(83), 0.3f, Wave::Square, Envelope{0.002f, 0.06f, 0.6f, 0.03f});
    mix.note(0.13f, 0.35f, midiToHz(88), 0.3f, Wave::Square, Envelope{0.002f, 0.3f, 0.2f, 0.1f});
    const int sparkle[] = {96, 100, 103, 108};
    for (int i = 0; i < 4; ++i) mix.note(0.3f + i * 0.07f, 0.3f, midiToHz(sparkle[i]), 0.18f, Wave::Bell, ding);
    AudioClip clip{"cash", kRate, mix.finish(0.8f), false};
    return clip;
}

AudioClip makeFail() {
    // Four falling notes, the last one long and wobbling.
    Mix mix(1.6f, false);
    const Envelope env{0.02f, 0.1f, 0.8f, 0.08f};
    const int notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) mix.note(i * 0.28f, 0.24f, midiToHz(notes[i]), 0.3f, Wave::Saw, env);
    mix.note(0.84f, 0.6f, midiToHz(64), 0.3f, Wave::Saw, Envelope{0.02f, 0.2f, 0.7f, 0.12f}, 0.35f, 6.0f);
    mix.note(0.84f, 0.6f, midiToHz(52), 0.15f, Wave::Triangle, Envelope{0.02f, 0.2f, 0.7f, 0.12f});
    AudioClip clip{"fail", kRate, mix.finish(0.8f), false};
    return clip;
}

AudioClip makeComplete() {
    // A rising fanfare landing on a held major chord with a shimmer.
    Mix mix(1.8f, false);
    const Envelope brass{0.02f, 0.1f, 0.75f, 0.1f};
    const int run[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) mix.note(i * 0.14f, 0.12f, midiToHz(run[i]), 0.25f, Wave::Saw, brass);
    const Envelope held{0.03f, 0.3f, 0.6f, 0.4f};
    for (int tone : {72, 76, 79, 84}) mix.note(0.42f, 0.9f, midiToHz(tone), 0.16f, Wave::Saw, held, 0.08f, 5.0f);
    mix.note(0.42f, 0.9f, midiToHz(48), 0.25f, Wave::Triangle, held);
    const Envelope ding{0.002f, 0.4f, 0.0f, 0.05f};
    for (int i = 0; i < 4; ++i) mix.note(0.42f + i * 0.1f, 0.4f, midiToHz(96 + (i % 2) * 7), 0.08f, Wave::Bell, ding);
    AudioClip clip{"complete", kRate, mix.finish(0.8f), false};
    return clip;
}

AudioClip makeImpact() {
    // A crash: a low thump, the crunch of the body panels and a short metallic ring.
    Mix mix(0.7f, false);
    Random rng(11);
    mix.note(0.0f, 0.22f, 70.0f, 0.9f, Wave::Sine, Envelope{0.002f, 0.12f, 0.2f, 0.08f}, 0.25f, 9.0f);
    mix.note(0.0f, 0.16f, 48.0f, 0.6f, Wave::Triangle, Envelope{0.002f, 0.1f, 0.2f, 0.05f});
    mix.noise(0.0f, 0.05f, 0.8f, 0.3f, rng);
    mix.noise(0.012f, 0.025f, 0.45f, 1.0f, rng);
    const Envelope ring{0.001f, 0.25f, 0.0f, 0.05f};
    for (float hz : {523.0f, 1187.0f, 1733.0f}) mix.note(0.01f, 0.3f, hz, 0.07f, Wave::Bell, ring);
    AudioClip clip{"impact", kRate, mix.finish(0.85f), false};
    return clip;
}

using Maker = AudioClip (*)();

struct Entry {
    const char* name;
    Maker make;
    Tune (*tune)() = nullptr;   // for the tunes: what they play, so they can be mixed a part at a time
};

constexpr Entry kLibrary[] = {
    {"menuMusic", &makeMenuMusic, &menuTune}, {"levelMusic", &makeLevelMusic, &levelTune}, {"engine", &makeEngine},
    {"helicopter", &makeHelicopter}, {"siren", &makeSiren}, {"click", &makeClick},
    {"cash", &makeCash}, {"fail", &makeFail}, {"complete", &makeComplete}, {"impact", &makeImpact},
};

constexpr size_t kClipCount = sizeof(kLibrary) / sizeof(kLibrary[0]);

// The place of a name in the library; kClipCount for a name it does not have.
size_t indexOf(std::string_view name) {
    for (size_t i = 0; i < kClipCount; ++i)
        if (name == kLibrary[i].name) return i;
    return kClipCount;
}

// Each clip is built once, by the first thread that asks for it; the others wait for that clip
// only, so a scene being prepared on a loader thread never holds up the sounds of the frame.
struct Built {
    std::once_flag once;
    std::unique_ptr<AudioClip> clip;
    std::atomic<const AudioClip*> ready{nullptr};
};
Built g_built[kClipCount];

// Joined at exit, before the clips and the tables above go.
struct WarmUp {
    std::thread thread;
    ~WarmUp() {
        if (thread.joinable()) thread.join();
    }
} g_warmUp;

} // namespace

const AudioClip* Clips::get(std::string_view name) {
    const size_t i = indexOf(name);
    if (i == kClipCount) return nullptr;
    Built& b = g_built[i];
    if (const AudioClip* c = b.ready.load(std::memory_order_acquire)) return c;
    std::call_once(b.once, [&] {
        b.clip = std::make_unique<AudioClip>(kLibrary[i].make());
        b.ready.store(b.clip.get(), std::memory_order_release);
    });
    return b.clip.get();
}

std::vector<std::function<void()>> Clips::buildSteps(std::string_view name) {
    const size_t i = indexOf(name);
    if (i == kClipCount || isBuilt(name)) return {};
    const Entry& entry = kLibrary[i];
    if (!entry.tune) return {[name = std::string(name)] { Clips::get(name); }};
    auto mix = std::make_shared<TuneMix>(entry.name, entry.tune());
    std::vector<std::function<void()>> steps;
    for (size_t part = 0; part < mix->parts(); ++part) steps.push_back([mix, part] { mix->mixPart(part); });
    // Whoever asked for the clip meanwhile has built it already; then this mix is dropped.
    steps.push_back([mix, i] {
        Built& b = g_built[i];
        std::call_once(b.once, [&] {
            b.clip = std::make_unique<AudioClip>(mix->finish());
            b.ready.store(b.clip.get(), std::memory_order_release);
        });
    });
    return steps;
}

bool Clips::isBuilt(std::string_view name) {
    const size_t i = indexOf(name);
    return i < kClipCount && g_built[i].ready.load(std::memory_order_acquire) != nullptr;
}

bool Clips::has(std::string_view name) { return indexOf(name) < kClipCount; }

AudioClip Clips::build(std::string_view name) {
    const size_t i = indexOf(name);
    return i < kClipCount ? kLibrary[i].make() : AudioClip{};
}

std::vector<std::string> Clips::names() {
    std::vector<std::string> out;
    for (const Entry& e : kLibrary) out.push_back(e.name);
    return out;
}

void Clips::warmUp() {
#ifdef __EMSCRIPTEN__
    // No threads in the web build: each clip is made when a scene that plays it is prepared, or
    // when it is first played.
    return;
#endif
    if (g_warmUp.thread.joinable()) return;
    g_warmUp.thread = std::thread([] {
        for (const Entry& e : kLibrary) get(e.name);
    });
}

} // namespace ll
