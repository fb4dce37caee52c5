// The sandbox ad networks: when loads finish, what fills, how full-screen ads open and end, and
// that every event comes from the frame pump.
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/ads/ad_journal.h"
#include "platform/ads/sandbox.h"
#include "platform/ads/sandbox_networks.h"
#include "platform/core/scene_manager.h"
#include "tests/support/test_context.h"

namespace ll::ads {
namespace {

using Lines = std::vector<std::string>;
using test::loggedError;
using test::TempContentFolder;

// Drives the sandbox ad networks one frame at a time and checks which callbacks arrive, in what
// order and in which frame. Handlers attached by listen() append to events, while AdJournal keeps
// the sandbox's own record of what was requested and shown. A test usually creates an ad, listens,
// loads it, runs frames and then compares either list. The sandbox is one shared instance, so
// setup and teardown both bring it back to headless mode and reset it, and tests that need real
// durations call windowed() first.
class SandboxTest : public test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        sandbox().setHeadless(true);
        sandbox().reset();
        AdJournal::clear();
    }
    // Undoes what a test may have changed on the shared instance, including the durations given to
    // windowed(). The reset also cuts off ads still loading or on screen, whose handlers hold a
    // pointer to this fixture. The base class goes last, mirroring SetUp.
    void TearDown() override {
        sandbox().setHeadless(true);
        sandbox().setWindowedTiming(Sandbox::Timing{});
        sandbox().reset();
        AdJournal::clear();
        WorldTest::TearDown();
    }
    static Sandbox& sandbox() { return Sandbox::instance(); }
    // Asks the sandbox on every call instead of keeping the pointer, so a loop that resets the
    // sandbox for each case works with the network it has by then.
    static std::shared_ptr<SandboxBannerNetwork> banner() { return sandbox().bannerNetwork(); }

    // Windowed timing with every kind filled.
    static void windowed(double load, double interstitial, double video) {
        // The mode changes before the fills are set, because windowed runs can take timing and
        // fill from ads.json; setting both here keeps that file from deciding a test.
        sandbox().setHeadless(false);
        sandbox().setWindowedTiming(Sandbox::Timing{load, interstitial, video});
        // The cast relies on the Fill values running from 0 to kFillKinds - 1 without gaps.
        for (int k = 0; k < Sandbox::kFillKinds; ++k) sandbox().setFill(static_cast<Sandbox::Fill>(k), true);
    }

    // Handlers copy the prefix, since the reference may be to a temporary that is gone by the time
    // a frame fires them. Several ads can share the one list, so it also shows the order between
    // them: "i.loaded" before "second.loaded", for example.
    void listen(AdEvents& ev, const std::string& who) {
        ev.loaded.attach([this, who] { events.push_back(who + ".loaded"); });
        ev.failedToLoad.attach([this, who](const std::string& m) { events.push_back(who + ".failed:" + m); });
        ev.opening.attach([this, who] { events.push_back(who + ".opening"); });
        ev.closed.attach([this, who] { events.push_back(who + ".closed"); });
        ev.leftApplication.attach([this, who] { events.push_back(who + ".left"); });
    }
    // Adds the two video-only events to the common ones. They land in the same list, so a test can
    // check that the reward comes after the start and before the close.
    void listen(RewardedVideoAd& v) {
        listen(v.events, "rv");
        v.started.attach([this] { events.push_back("rv.started"); });
        v.rewarded.attach([this] { events.push_back("rv.rewarded"); });
    }
    static Lines journal(AdJournalKind kind) { return AdJournal::take(kind); }

    // Filled only by the handlers from listen(). Tests clear it after loading when they want to
    // compare just what showing an ad produces.
    Lines events;
};

TEST_F(SandboxTest, HeadlessLoadFinishesOnTheNextFrameNeverInsideTheCall) {
    auto ad = banner()->createInterstitial("unit");
    listen(ad->events, "i");
    ad->loadAd(AdRequest{});
    // Checked before any frame runs: a caller may still be setting itself up when loadAd()
    // returns, so no handler may fire inside the call.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ad->isLoaded());
    frames(1);
    EXPECT_EQ(events, (Lines{"i.loaded"}));
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_EQ(journal(AdJournalKind::Requests), (Lines{"load:interstitial"}));
}

TEST_F(SandboxTest, LoadAskedForByAHandlerWaitsForTheFollowingFrame) {
    auto first = banner()->createInterstitial("unit");
    auto second = banner()->createInterstitial("unit");
    listen(second->events, "second");
    // This handler runs in the middle of the first frame's pump. The load it starts must not
    // finish in that same pump, or handlers that reload could chain without end inside one frame.
    first->events.loaded.attach([&] { second->loadAd(AdRequest{}); });
    first->loadAd(AdRequest{});
    frames(1);
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, (Lines{"second.loaded"}));
}

TEST_F(SandboxTest, WindowedLoadTakesItsDelayOfRealTimeWhateverTheTimeScale) {
    windowed(0.5, 5.0, 6.0);
    Time::setTimeScale(0.0f);   // a frozen game does not hold the networks back
    auto ad = banner()->createInterstitial("unit");
    listen(ad->events, "i");
    ad->loadAd(AdRequest{});
    // A frame lasts 1/60 s here: 29 frames make about 0.483 s, short of the 0.5 s delay, and the
    // 30th reaches it.
    frames(29);
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, (Lines{"i.loaded"}));
}

TEST_F(SandboxTest, LoadsThatCannotFillFailWithTheReason) {
    struct Case {
        const char* name;
        std::string appId;   // "-" : not initialised
        std::string unit;
        bool fills;
        std::string expected;
    };
    const Case cases[] = {
        {"filled", "-", "unit", true, "i.loaded"},
        {"nothing to fill", "app", "unit", false, "i.failed:No fill"},
        {"no ad unit", "app", "", true, "i.failed:Invalid ad unit identifier"},
        {"initialised without an app id", "", "unit", true, "i.failed:Missing application identifier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the app id that the previous case initialised the network with, so the cases do
        // not depend on their order.
        sandbox().reset();
        events.clear();
        if (c.appId != "-") banner()->initialize(c.appId);
        // Has to follow the reset, which turns every fill tried here back on; the other way round,
        // the "nothing to fill" case would load.
        sandbox().setFill(Sandbox::Fill::Interstitial, c.fills);
        auto ad = banner()->createInterstitial(c.unit);
        listen(ad->events, "i");
        ad->loadAd(AdRequest{});
        frames(1);
        EXPECT_EQ(events, (Lines{c.expected}));
    }
}

TEST_F(SandboxTest, RewardedRequestsDuringALoadJoinIt) {
    // The network hands out one rewarded video object, so separate callers share its load state
    // and its handlers.
    auto video = banner()->rewardedVideo();
    EXPECT_EQ(video, banner()->rewardedVideo());
    listen(*video);
    for (int i = 0; i < 3; ++i) video->loadAd(AdRequest{}, "unit");
    // Two frames more than a headless load needs, so a second or third "rv.loaded" would have time
    // to show up. The journal still counts three requests, as it records calls and not loads.
    frames(3);
    EXPECT_EQ(events, (Lines{"rv.loaded"}));
    EXPECT_EQ(journal(AdJournalKind::Requests), (Lines{"load:rewarded", "load:rewarded", "load:rewarded"}));
}

TEST_F(SandboxTest, BannerShowsOnceLoadedUnlessHiddenFirst) {
    auto top = banner()->createBanner("unit", BannerSize::Banner, AdAnchor::TopCenter);
    auto big = banner()->createBanner("unit", BannerSize::MediumRectangle, AdAnchor::TopLeft);
    top->loadAd(AdRequest{});
    big->loadAd(AdRequest{});
    // Hidden while its load is under way. The load may finish, but the banner must not appear
    // then, so only the other banner gets a Shown entry.
    big->hide();
    EXPECT_TRUE(sandbox().visibleBanners().empty());
    frames(1);
    const auto visible = sandbox().visibleBanners();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].anchor, AdAnchor::TopCenter);
    EXPECT_EQ(visible[0].size, BannerSize::Banner);
    EXPECT_EQ(journal(AdJournalKind::Shown), (Lines{"banner:320x50@TopCenter"}));
    top->hide();
    EXPECT_TRUE(sandbox().visibleBanners().empty());
    // Hiding is recorded for both banners, the one that had been on screen and the one that never
    // was.
    EXPECT_EQ(journal(AdJournalKind::Requests),
              (Lines{"banner:320x50@TopCenter", "banner:300x250@TopLeft", "hide:banner", "hide:banner"}));
}

TEST_F(SandboxTest, TappedBannerOpensLeavesAndComesBack) {
    auto b = banner()->createBanner("unit", BannerSize::Banner, AdAnchor::BottomLeft);
    listen(b->events, "b");
    b->loadAd(AdRequest{});
    frames(1);
    // The index counts visible banners. With one on screen 0 is valid, and 1 below is refused with
    // false.
    ASSERT_TRUE(sandbox().tapBanner(0));
    frames(1);
    EXPECT_EQ(events, (Lines{"b.loaded", "b.opening", "b.left", "b.closed"}));
    EXPECT_FALSE(sandbox().tapBanner(1));
}

TEST_F(SandboxTest, HeadlessInterstitialOpensAndClosesOnTheNextFrame) {
    auto ad = banner()->createInterstitial("unit");
    listen(ad->events, "i");
    ad->loadAd(AdRequest{});
    frames(1);
    events.clear();
    ad->show();
    // The loaded ad is used up by show() itself, before the next frame opens it. It already counts
    // as a full-screen ad at this point, though no event has fired.
    EXPECT_FALSE(ad->isLoaded());   // shown once only
    ASSERT_EQ(sandbox().fullScreenAds().size(), 1u);
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, (Lines{"i.opening", "i.closed"}));
    EXPECT_TRUE(sandbox().fullScreenAds().empty());
    // Showing again without a new load does nothing, which is why the journal below holds one
    // Shown entry and not two.
    ad->show();
    EXPECT_EQ(journal(AdJournalKind::Shown), (Lines{"interstitial:banner"}));
}

TEST_F(SandboxTest, WindowedInterstitialStaysItsTimeOrUntilClosed) {
    windowed(0.0, 1.0, 6.0);
    auto ad = banner()->createInterstitial("unit");
    listen(ad->events, "i");
    ad->loadAd(AdRequest{});
    frames(1);
    ad->show();
    // 59 frames are about 0.983 s of the 1 s the ad stays; the next frame completes the second and
    // closes it.
    frames(59);
    EXPECT_EQ(events, (Lines{"i.loaded", "i.opening"}));
    frames(1);
    EXPECT_EQ(events.back(), "i.closed");

    // Its close button closes it at once; a press on the ad leaves the app.
    auto next = banner()->createInterstitial("unit");
    listen(next->events, "n");
    next->loadAd(AdRequest{});
    frames(1);
    next->show();
    frames(1);
    ASSERT_TRUE(sandbox().pressAd());
    ASSERT_TRUE(sandbox().pressClose());
    // No frame runs between the two presses and this check, so "n.left" and "n.closed" must come
    // from within pressAd() and pressClose(). The last four entries are compared because the first
    // ad's three are still in the list.
    EXPECT_EQ(Lines(events.end() - 4, events.end()), (Lines{"n.loaded", "n.opening", "n.left", "n.closed"}));
    EXPECT_FALSE(sandbox().pressClose());
}

TEST_F(SandboxTest, RewardedVideoEndsWithTheResultSetForVideos) {
    struct Case {
        ShowResult result;
        Lines expected;
    };
    // Skipped and failed videos give the same events: the reward is the only difference a listener
    // sees, so game code must grant prizes on rewarded and not on closed.
    const Case cases[] = {
        {ShowResult::Finished, {"rv.opening", "rv.started", "rv.rewarded", "rv.closed"}},
        {ShowResult::Skipped, {"rv.opening", "rv.started", "rv.closed"}},
        {ShowResult::Failed, {"rv.opening", "rv.started", "rv.closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(showResultName(c.result)));
        sandbox().reset();
        sandbox().setVideoResult(c.result);
        auto video = banner()->rewardedVideo();
        video->loadAd(AdRequest{}, "unit");
        frames(1);
        events.clear();
        // Attached after the load has finished, so the expected lines start at "rv.opening".
        listen(*video);
        video->show();
        frames(1);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(SandboxTest, WindowedRewardedVideoCountsDownAndClosingEarlySkipsIt) {
    windowed(0.0, 5.0, 2.0);
    auto video = banner()->rewardedVideo();
    listen(*video);
    video->loadAd(AdRequest{}, "unit");
    frames(1);
    video->show();
    frames(60);
    auto up = sandbox().fullScreenAds();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_TRUE(up[0].rewarded);
    // 60 frames take 1 s off the 2 s video. The tolerance of 0.05 s equals three frames.
    EXPECT_NEAR(up[0].secondsLeft, 1.0, 0.05);
    // Closing with about a second left ends the video without "rv.rewarded", and the close event
    // arrives within the call.
    ASSERT_TRUE(sandbox().pressClose());
    EXPECT_EQ(events, (Lines{"rv.loaded", "rv.opening", "rv.started", "rv.closed"}));
}

TEST_F(SandboxTest, VideoNetworkCachesAfterInitialisationAndAgainAfterEachShow) {
    auto video = sandbox().videoNetwork();
    // isReady() writes a "ready?" line to the journal for each call, while peekReady() leaves no
    // trace. The five isReady() calls here account for the five such lines compared at the end, so
    // swapping one for the other changes that list.
    EXPECT_FALSE(video->isReady(std::nullopt));
    video->initialize("1234567");
    EXPECT_FALSE(video->isReady(std::nullopt));
    frames(1);
    EXPECT_TRUE(video->isReady(std::nullopt));
    EXPECT_TRUE(video->isReady(std::string("rewardedVideo")));
    EXPECT_FALSE(video->isReady(std::string("bonus")));

    std::vector<ShowResult> results;
    sandbox().setVideoResult(ShowResult::Skipped);
    video->show(std::nullopt, [&](ShowResult r) { results.push_back(r); });
    // Showing empties the cache at once. The result comes with the next frame, and the frame after
    // that has the video cached again.
    EXPECT_FALSE(video->peekReady(std::nullopt));
    EXPECT_TRUE(results.empty());
    frames(1);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped}));
    frames(1);
    EXPECT_TRUE(video->peekReady(std::nullopt));

    // Nothing ready: "failed", from the pump.
    video->makeEmpty(std::string("rewardedVideo"));
    // With nothing cached the callback still runs, one frame later, so a caller waiting for a
    // result is not left hanging. No video went up, so there is no second Shown entry.
    video->show(std::string("rewardedVideo"), [&](ShowResult r) { results.push_back(r); });
    EXPECT_EQ(results.size(), 1u);
    frames(1);
    EXPECT_EQ(results.back(), ShowResult::Failed);

    EXPECT_EQ(journal(AdJournalKind::Requests),
              (Lines{"ready?:video:default", "init:video", "ready?:video:default", "ready?:video:default",
                     "ready?:video:rewardedVideo", "ready?:video:bonus"}));
    EXPECT_EQ(journal(AdJournalKind::Shown), (Lines{"video:default"}));
}

TEST_F(SandboxTest, VideoNetworkWithoutAGameIdNeverGetsReady) {
    auto video = sandbox().videoNetwork();
    video->initialize("");
    // With a game id one frame was enough to get ready, so three frames rule out a load that is
    // merely late.
    frames(3);
    EXPECT_FALSE(video->peekReady(std::nullopt));
}

TEST_F(SandboxTest, SecondNetworkCallbacksFollowItsAd) {
    auto ad = sandbox().secondNetwork()->createInterstitial("100000000000001_100000000000002");
    Lines calls;
    SecondInterstitialCallbacks cb;
    cb.didLoad = [&] { calls.push_back("load"); };
    cb.didFail = [&](const std::string& e) { calls.push_back("fail:" + e); };
    cb.willLogImpression = [&] { calls.push_back("impression"); };
    cb.didClick = [&] { calls.push_back("click"); };
    cb.didClose = [&] { calls.push_back("close"); };
    cb.activityDestroyed = [&] { calls.push_back("destroyed"); };
    ad->setCallbacks(cb);
    ad->load();
    frames(1);
    ad->show();
    frames(1);
    EXPECT_EQ(calls, (Lines{"load", "impression", "close"}));

    // Torn down while on screen: no close, the activity is gone.
    calls.clear();
    ad->load();
    frames(1);
    ad->show();
    // Runs before any frame has passed since show(), yet the impression is already among the calls
    // compared below. The ad must therefore count as seen without waiting for the pump.
    sandbox().secondNetwork()->onScreen()->tearDown();
    EXPECT_EQ(calls, (Lines{"load", "impression", "destroyed"}));

    // Released: nothing more, even from a load under way.
    calls.clear();
    ad->load();
    // Releasing while the load is pending drops its callback, and the later show() is ignored: the
    // journal has three loads but only two Shown entries.
    ad->release();
    frames(2);
    ad->show();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(journal(AdJournalKind::Shown), (Lines{"interstitial:second", "interstitial:second"}));
    EXPECT_EQ(journal(AdJournalKind::Requests), (Lines{"load:second", "load:second", "load:second", "release:second"}));

    auto nameless = sandbox().secondNetwork()->createInterstitial("");
    nameless->setCallbacks(cb);
    nameless->load();
    frames(1);
    EXPECT_EQ(calls, (Lines{"fail:Invalid placement identifier"}));
}

TEST_F(SandboxTest, ThirdAndFourthNetworksCacheAfterTheirDelay) {
    auto third = sandbox().thirdNetwork();
    auto fourth = sandbox().fourthNetwork();
    third->cacheInterstitial("Home Screen");
    // The request is journaled even though it comes too early to have an effect, so
    // "preload:fourth" appears both before and after "init:fourth".
    fourth->preloadInterstitial(std::nullopt);   // before initialisation: nothing
    fourth->initialize();
    fourth->preloadInterstitial(std::nullopt);
    EXPECT_FALSE(third->isCached("Home Screen"));
    frames(1);
    EXPECT_TRUE(third->isCached("Home Screen"));
    EXPECT_TRUE(fourth->isPreloaded(""));
    EXPECT_EQ(journal(AdJournalKind::Requests), (Lines{"cache:third", "preload:fourth", "init:fourth", "preload:fourth"}));
}

TEST_F(SandboxTest, ResetLeavesAdsOfBeforeInert) {
    auto ad = banner()->createInterstitial("unit");
    listen(ad->events, "i");
    ad->loadAd(AdRequest{});
    // Turned off only to prove that reset() turns it back on.
    sandbox().setFill(Sandbox::Fill::Interstitial, false);
    sandbox().reset();
    EXPECT_TRUE(sandbox().fills(Sandbox::Fill::Interstitial));
    // Cleared after the reset so that the final check sees only what the old ad does from here on.
    // Its loadAd() must neither fire an event nor leave a request line.
    AdJournal::clear();
    frames(2);
    ad->loadAd(AdRequest{});
    frames(2);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(AdJournal::entries(AdJournalKind::Requests).empty());
}

// Runs the sandbox against an ads.json in a temporary content folder. A test writes the file,
// calls loadSettings() and then reads timing, fill or logged errors.
class SandboxSettingsTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        content_.emplace();
    }
    void TearDown() override {
        // The folder goes before the settings are read again; in the other order the test's values
        // would be loaded once more and carried into later tests.
        content_.reset();
        sandbox().loadSettings();
        SandboxTest::TearDown();
    }
    void write(const std::string& text) {
        // Deleting a file that does not exist is no error for remove(), so the first write of a
        // test works like later ones.
        std::filesystem::remove(content_->file("ads.json"));
        content_->write("ads.json", text);
    }
    // Optional so that the folder appears after the base setup and can be removed partway through
    // teardown, not when the fixture is destroyed.
    std::optional<TempContentFolder> content_;
};

TEST_F(SandboxSettingsTest, WindowedRunsTakeTimingAndFillFromTheFile) {
    write(R"({"sandbox": {"loadDelaySeconds": 0.25, "interstitialSeconds": -1, "videoSeconds": 3,
             "fill": {"interstitial": false, "videoDefault": false}}})");
    sandbox().loadSettings();
    // The settings were loaded in headless mode and take effect with this switch, so loading and
    // changing mode can come in this order.
    sandbox().setHeadless(false);
    EXPECT_DOUBLE_EQ(sandbox().timing().loadDelaySeconds, 0.25);
    // A negative stay is accepted for interstitials and kept as it is, unlike a negative load
    // delay, which is rejected as a bad entry.
    EXPECT_DOUBLE_EQ(sandbox().timing().interstitialSeconds, -1.0);
    EXPECT_DOUBLE_EQ(sandbox().timing().videoSeconds, 3.0);
    EXPECT_FALSE(sandbox().fills(Sandbox::Fill::Interstitial));
    EXPECT_FALSE(sandbox().fills(Sandbox::Fill::VideoDefault));
    // The file does not name this kind, so it keeps filling.
    EXPECT_TRUE(sandbox().fills(Sandbox::Fill::Banner));
    // Headless ignores them.
    sandbox().setHeadless(true);
    EXPECT_TRUE(sandbox().fills(Sandbox::Fill::Interstitial));
    EXPECT_DOUBLE_EQ(sandbox().timing().loadDelaySeconds, 0.0);
}

TEST_F(SandboxSettingsTest, BadEntriesAreReportedByFileAndKeyAndKeepTheDefaults) {
    // Five bad entries of different sorts: a negative delay, text for a number, a number for a
    // flag, an unknown ad kind and an unknown setting. Each must be reported, so reading cannot
    // stop at the first.
    write(R"({"sandbox": {"loadDelaySeconds": -2, "videoSeconds": "long", "fill": {"interstitial": 1, "popup": true}, "speed": 3}})");
    sandbox().loadSettings();
    sandbox().setHeadless(false);
    const std::string file = content_->file("ads.json");
    EXPECT_TRUE(loggedError({file, "sandbox.loadDelaySeconds"}));
    EXPECT_TRUE(loggedError({file, "sandbox.videoSeconds"}));
    EXPECT_TRUE(loggedError({file, "sandbox.fill.interstitial must be true or false"}));
    EXPECT_TRUE(loggedError({file, "sandbox.fill.popup is not a kind of ad"}));
    EXPECT_TRUE(loggedError({file, "sandbox.speed is not a sandbox setting"}));
    // Compared with a default Timing and not with fixed numbers, so the test still holds if the
    // defaults change.
    EXPECT_DOUBLE_EQ(sandbox().timing().loadDelaySeconds, Sandbox::Timing{}.loadDelaySeconds);
    EXPECT_DOUBLE_EQ(sandbox().timing().videoSeconds, Sandbox::Timing{}.videoSeconds);
    EXPECT_TRUE(sandbox().fills(Sandbox::Fill::Interstitial));
}

TEST_F(SandboxSettingsTest, BrokenFileIsReportedWithItsLine) {
    write("{\n  \"sandbox\": {\n    \"loadDelaySeconds\": 1,,\n  }\n}\n");
    sandbox().loadSettings();
    EXPECT_TRUE(loggedError({content_->file("ads.json"), "syntax error at line 3"}));
}

} // namespace
} // namespace ll::ads
