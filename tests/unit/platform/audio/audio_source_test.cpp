// Audio sources without a sound device: the playback state the game and the scenarios see.
#include <cmath>
#include <limits>

#include "platform/audio/audio.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clips.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Drives audio sources frame by frame without a sound device and compares their reported state
// with values worked out by hand. After n frames at 1/60 s each, a playing source should stand at
// n * kFrame * pitch seconds, wrapped for loops and zero once ended or stopped. The fixture gives
// each test a registered source type, a shut down sound system and full listener volume. Sources
// come either from a small factory or from scene text, and mistakes are checked by counting logged
// errors that contain a given text.
constexpr float kFrame = 1.0f / 60.0f;

class AudioTest : public WorldTest {
protected:
    // The base setup runs first, then the audio state is put back: the listener volume is not part
    // of the world, so a world reset would not restore it.
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<AudioSource>();
        Audio::shutdown();
        AudioListener::setVolume(1.0f);
    }
    // Restores full volume before the world goes, because a test may end with the listener muted.
    void TearDown() override {
        AudioListener::setVolume(1.0f);
        WorldTest::TearDown();
    }
    // Returns a stopped source; the caller has to call play(). The object sits at the root, which
    // is why the tests look for "/Speaker" in the error log.
    static AudioSource* speaker(const std::string& clip, bool loop = false) {
        SceneObject o = World::instance().createObject("Speaker");
        auto* s = o.addComponent<AudioSource>();
        s->loop = loop;
        s->setClip(clip);
        return s;
    }
};

TEST_F(AudioTest, NonLoopingClipStopsAfterItsLengthInRealTime) {
    struct Case {
        float pitch;
        float timeScale;   // sound ignores it: a frozen game still hears its sounds end
    };
    const float length = Clips::get("cash")->length();
    for (Case c : {Case{1.0f, 1.0f}, Case{2.0f, 1.0f}, Case{0.5f, 1.0f}, Case{1.0f, 0.0f}}) {
        // Repeats the fixture's setup for each case, on top of the run made before the test body,
        // so every case starts from a shut down sound system.
        SetUp();
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " time scale " + std::to_string(c.timeScale));
        Time::setTimeScale(c.timeScale);
        AudioSource* s = speaker("cash");
        s->setPitch(c.pitch);
        s->play();
        // The time scale is left out on purpose: the case with scale 0 must end after as many
        // frames as the one with scale 1.
        const float framesToEnd = length / (kFrame * c.pitch);
        // Stops at least one whole frame short of the end. A 1 s clip at pitch 2 takes 30 frames:
        // 29 are run first and it must still play, then 30 + 1 - 29 = 2 more and it must have
        // ended.
        const int before = static_cast<int>(std::floor(framesToEnd)) - 1;
        frames(before);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), before * kFrame * c.pitch, 1e-3);
        // Within a frame of the end (frame times add up with rounding).
        frames(static_cast<int>(std::ceil(framesToEnd)) + 1 - before);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
    }
}

TEST_F(AudioTest, LoopingClipWrapsAndKeepsPlaying) {
    AudioSource* s = speaker("siren", true);
    const float length = Clips::get("siren")->length();
    s->play();
    frames(90);   // 1.5 s
    EXPECT_TRUE(s->isPlaying());
    // The position is the elapsed time modulo the length: after 1.5 s, a loop of 1 s would stand
    // at 0.5 s.
    EXPECT_NEAR(s->time(), std::fmod(90 * kFrame, length), 1e-3);
}

TEST_F(AudioTest, PlayPauseResumeStopAndDestroy) {
    AudioSource* s = speaker("levelMusic", true);
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());
    frames(30);
    const float at = s->time();
    EXPECT_NEAR(at, 30 * kFrame, 1e-4);

    // isPlaying() is false for both a paused and a stopped source; isPaused() tells them apart,
    // and only a pause keeps the position.
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    frames(30);
    EXPECT_FLOAT_EQ(s->time(), at);

    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    frames(30);
    // The 30 paused frames must not count, so the position moves on from where it was held, by 0.5
    // s.
    EXPECT_NEAR(s->time(), at + 30 * kFrame, 1e-4);

    s->play();   // starts over
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    frames(5);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    frames(5);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);

    // A source destroyed while playing leaves the sound system with nothing dangling.
    s->play();
    // The speaker holds the only component in this world, so the live count must fall to zero once
    // the destruction has gone through.
    s->object().destroy();
    frames(3);
    EXPECT_EQ(World::instance().liveComponents(), 0u);
}

TEST_F(AudioTest, SceneSourcesPlayOnAwakeAndFallSilentWhenDeactivated) {
    // Music relies on playOnAwake being on by default, Horn turns it off, Empty names no clip and
    // Broken names one that does not exist.
    const char* scene = R"({
      "objects": [
        { "name": "Music", "components": [ { "type": "AudioSource", "clip": "menuMusic", "loop": true, "volume": 0.5 } ] },
        { "name": "Horn", "components": [ { "type": "AudioSource", "clip": "siren", "playOnAwake": false } ] },
        { "name": "Empty", "components": [ { "type": "AudioSource" } ] },
        { "name": "Broken", "components": [ { "type": "AudioSource", "clip": "menuMusik" } ] }
      ]
    })";
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(tempFile("audio.json", scene), "Audio", 5, err)) << err;
    auto* music = World::instance().findPath("/Music").getComponent<AudioSource>();
    auto* horn = World::instance().findPath("/Horn").getComponent<AudioSource>();
    auto* empty = World::instance().findPath("/Empty").getComponent<AudioSource>();
    ASSERT_TRUE(music && horn && empty);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_FALSE(empty->isPlaying());   // waits for the code to give it a clip, without a complaint
    EXPECT_EQ(loggedErrors("/Empty"), 0);
    // This count and the next are both 1: the unknown clip is reported once, with the clip name
    // and the object's path.
    EXPECT_EQ(loggedErrors("\"menuMusik\""), 1);
    EXPECT_EQ(loggedErrors("/Broken"), 1);

    // Moves the position off zero, so that the zero read after reactivation proves a restart and
    // not a resume.
    frames(20);
    EXPECT_GT(music->time(), 0.0f);
    music->object().setActive(false);
    EXPECT_FALSE(music->isPlaying());
    frames(1);
    music->object().setActive(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->time(), 0.0f);
}

TEST_F(AudioTest, SceneLoadBuildsTheClipsOfItsSourcesBeforeItsFirstFrame) {
    // Every source counts, also one waiting to be played and one on an inactive child; each clip
    // once; a missing or unknown clip is left to the source to report.
    const char* scene = R"({
      "objects": [
        { "name": "Music", "components": [ { "type": "AudioSource", "clip": "levelMusic", "playOnAwake": false } ] },
        { "name": "Rig", "active": false, "children": [
          { "name": "Rotor", "components": [ { "type": "AudioSource", "clip": "helicopter", "loop": true } ] },
          { "name": "Radio", "components": [ { "type": "AudioSource", "clip": "levelMusic" } ] } ] },
        { "name": "Empty", "components": [ { "type": "AudioSource" } ] },
        { "name": "Broken", "components": [ { "type": "AudioSource", "clip": "menuMusik" } ] }
      ]
    })";
    // SetUp left the sound system shut down, so it is started before the load; the clips are
    // checked right after loading, with no frame run in between.
    Audio::ensureUpdating();
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(tempFile("audio_prepared.json", scene), "Prepared", 6, err)) << err;
    EXPECT_TRUE(Clips::isBuilt("levelMusic"));
    EXPECT_TRUE(Clips::isBuilt("helicopter"));
    // The names come in scene order. Radio's second levelMusic is dropped, Empty and Broken add
    // nothing, and clips already built are still listed. An id that belongs to no scene gives an
    // empty list.
    EXPECT_EQ(Audio::prepareScene(World::instance().currentSceneId()), (std::vector<std::string>{"levelMusic", "helicopter"}));
    EXPECT_TRUE(Audio::prepareScene(-5).empty());
}

TEST_F(AudioTest, PitchAndVolumeAreClampedAndBadNumbersKept) {
    // One input goes to both setters because their ranges differ: 2.5 is a valid pitch but becomes
    // volume 1, while 7 is cut to kMaxPitch and 1.
    struct Case {
        float in;
        float pitch;
        float volume;
    };
    AudioSource* s = speaker("engine", true);
    for (Case c : {Case{-1.0f, 0.0f, 0.0f}, Case{0.3f, 0.3f, 0.3f}, Case{1.0f, 1.0f, 1.0f},
                   Case{2.5f, 2.5f, 1.0f}, Case{7.0f, AudioSource::kMaxPitch, 1.0f}}) {
        SCOPED_TRACE(c.in);
        s->setPitch(c.in);
        s->setVolume(c.in);
        EXPECT_FLOAT_EQ(s->pitch, c.pitch);
        EXPECT_FLOAT_EQ(s->volume, c.volume);
    }
    s->setPitch(0.8f);
    s->setVolume(0.6f);
    // Empties the log so that the two errors counted below can only come from the two rejected
    // numbers.
    Log::clearCaptured();
    s->setPitch(std::numeric_limits<float>::quiet_NaN());
    // Infinity is refused like NaN, not clamped to 1: the earlier 0.6 has to survive.
    s->setVolume(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(s->pitch, 0.8f);
    EXPECT_FLOAT_EQ(s->volume, 0.6f);
    EXPECT_EQ(loggedErrors("/Speaker"), 2);

    // Fields set directly (scene files, scenario `set`) are brought into range by the next frame.
    const TypeInfo* type = TypeRegistry::instance().get<AudioSource>();
    std::string err;
    // Writing through the type's field skips the setter's clamping, so the raw 3.0 is stored;
    // effectiveVolume() must give 1 even before a frame corrects the field.
    ASSERT_TRUE(type->field("volume")->set(s, Value(3.0), err)) << err;
    ASSERT_TRUE(type->field("pitch")->set(s, Value(-2.0), err)) << err;
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 1.0f);
    EXPECT_FLOAT_EQ(s->effectivePitch(), 0.0f);
    s->play();
    frames(10);
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
    EXPECT_FLOAT_EQ(s->pitch, 0.0f);
    EXPECT_TRUE(s->isPlaying());   // pitch 0 holds the sound still without ending it
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, UnknownClipIsReportedOnceAndStaysSilent) {
    AudioSource* s = speaker("sirne", true);
    s->play();
    EXPECT_FALSE(s->isPlaying());
    frames(5);
    EXPECT_FALSE(s->isPlaying());
    // A second play() with the same bad name must not add another error.
    s->play();
    EXPECT_EQ(loggedErrors("\"sirne\""), 1);
    EXPECT_EQ(loggedErrors("/Speaker"), 1);

    // A valid name makes the source usable again, and the error count stays at 1.
    s->setClip("siren");
    s->play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(loggedErrors("/Speaker"), 1);

    s->setClip("");
    // An explicit play() with no clip is an error, unlike a scene source that merely starts out
    // without one.
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(loggedErrors("without a clip"), 1);
}

TEST_F(AudioTest, ChangingTheClipStopsPlaybackAndMethodsBindByName) {
    AudioSource* s = speaker("engine", true);
    const TypeInfo* type = TypeRegistry::instance().get<AudioSource>();
    // Calls go through the registered method names, with an empty Value where there is no
    // argument.
    type->method("play")->call(s, Value());
    EXPECT_TRUE(s->isPlaying());
    type->method("setClip")->call(s, Value(std::string("engine")));
    EXPECT_TRUE(s->isPlaying());   // the same clip: nothing changes
    type->method("setPitch")->call(s, Value(1.5));
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    // A different clip stops playback and does not carry on with the new sound; play() has to be
    // called again.
    type->method("setClip")->call(s, Value(std::string("helicopter")));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->clip, "helicopter");
    type->method("play")->call(s, Value());
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(type->field("isPlaying")->get(s), Value(true));
}

TEST_F(AudioTest, ListenerVolumeIsClampedAndOutlivesScenes) {
    for (auto [in, out] : {std::pair{0.0f, 0.0f}, {0.4f, 0.4f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {1.0f, 1.0f}}) {
        AudioListener::setVolume(in);
        EXPECT_FLOAT_EQ(AudioListener::volume(), out) << in;
    }
    // Zero differs from the fixture's volume of 1, so the check shows that NaN keeps the last
    // value and does not fall back to full volume.
    AudioListener::setVolume(0.0f);
    AudioListener::setVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(loggedErrors("AudioListener"), 1);
    World::instance().reset();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
}

} // namespace
} // namespace ll::test
