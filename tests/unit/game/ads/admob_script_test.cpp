// The ad facade over the headless sandbox networks: which network a placement takes, what it
// asks for afterwards, the journal of outside calls, duplicates, settings and the reward.
#include <filesystem>
#include <fstream>
#include <optional>
#include <limits>
#include <unistd.h>

#include "game/ads/AdmobScript.h"
#include "game/progress/ProgressKeys.h"
#include "platform/ads/ad_journal.h"
#include "platform/ads/sandbox.h"
#include "platform/ads/sandbox_networks.h"
#include "platform/core/scene_loader.h"
#include "platform/host/host.h"
#include "platform/store/progress_store.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

using ads::AdJournal;
using ads::AdJournalKind;
using ads::Sandbox;
using Lines = std::vector<std::string>;

// The reload that follows a placement, in the order it is journalled. Lists are compared whole, so
// a changed order fails as surely as a missing line.
const Lines kRefresh = {"init:banner", "load:interstitial", "load:rewarded"};

// The left list is taken by value and grown as a copy, so kRefresh can be appended again and again
// without changing. A question followed by a refresh reads as {"ready?:video:default"} + kRefresh,
// four lines in all.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Tests drive the facade through call or directly, step frames by hand and then compare the
// journals and the captured log. World, sandbox and journals are process-wide, so they are reset
// both before and after each test.
class AdmobScriptTest : public test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The type must be in the registry before call can look up its operations by name.
        TypeRegistry::instance().add<AdmobScript>();
        freshProcess();
        // freshProcess makes no call on the store, so a test that runs several cases writes the
        // starting value it needs for each one.
        ProgressStore::instance().open(storeFolder_.file("progress.db"));
    }
    void TearDown() override {
        // The world goes while the store is still open, so a component that is destroyed here
        // never meets a closed store. Host::reset then undoes the platform that a test may have
        // set.
        World::instance().reset();
        freshProcess();
        ProgressStore::instance().close();
        Host::reset();
        WorldTest::TearDown();
    }
    // What a new scenario starts from.
    static void freshProcess() {
        // The old facade goes first: whatever it logs or journals on its way out is wiped by the
        // last two calls and cannot leak into the next scenario.
        World::instance().reset();
        Sandbox::instance().loadSettings();
        // Comes after loadSettings so that headless holds whatever the settings say. A test that
        // wants ads to stay open turns it off again afterwards.
        Sandbox::instance().setHeadless(true);
        Sandbox::instance().reset();
        AdmobScript::resetProcessState();
        AdJournal::clear();
        Log::clearCaptured();
    }
    // Returns before any frame has run, so the networks are not set up yet. The world owns the
    // component, and the pointer is good only until its object is destroyed or the world is reset.
    static AdmobScript* makeFacade(const std::string& name = "Ads") {
        return World::instance().createObject(name).addComponent<AdmobScript>();
    }
    // A facade past its first frame with everything loaded, journals emptied.
    static AdmobScript* readyFacade() {
        AdmobScript* f = makeFacade();
        // Two frames are needed: the first sends the requests, the second brings their answers.
        // With one frame a placement would find nothing loaded.
        frames(2);
        AdJournal::clear();
        Log::clearCaptured();
        return f;
    }
    // A named operation, as a button or a scenario's `call` runs it.
    static void call(AdmobScript* f, const std::string& method) {
        // An operation missing from the registry fails here even if the C++ method exists. The
        // assertion leaves only this helper, so the test body carries on after the failure.
        const MethodInfo* m = TypeRegistry::instance().get<AdmobScript>()->method(method);
        ASSERT_NE(m, nullptr) << method;
        m->call(f, Value{});
    }
    // Taking also empties that kind, so a second take shows only what happened since the first.
    // Some tests call it just to discard lines.
    static Lines take(AdJournalKind kind) { return AdJournal::take(kind); }
    // A member of the fixture, so it is still there when TearDown closes the store, and each test
    // has its own folder.
    TempFolder storeFolder_{"ads-store"};
};

TEST_F(AdmobScriptTest, FirstFrameSetsUpTheNetworksInOrderWithoutCountingAsCalls) {
    AdmobScript* f = makeFacade();
    EXPECT_EQ(AdmobScript::Instance(), f);
    EXPECT_TRUE(f->object().survivesLoads());
    // Creating the component asks the networks for nothing; the requests belong to its first
    // frame.
    EXPECT_TRUE(take(AdJournalKind::Requests).empty());
    frames(1);
    EXPECT_EQ(take(AdJournalKind::Requests), (Lines{"init:video", "cache:third", "init:banner", "load:interstitial", "init:fourth",
                                                    "preload:fourth", "load:rewarded", "load:second"}));
    EXPECT_TRUE(take(AdJournalKind::Calls).empty());
    // Requests are answered one frame after they are made, hence the second frame before looking
    // at what is cached.
    frames(1);
    EXPECT_TRUE(Sandbox::instance().thirdNetwork()->isCached(ads::ThirdInterstitialNetwork::kHomeScreenLocation));
    EXPECT_TRUE(Sandbox::instance().fourthNetwork()->isPreloaded(""));
    // The facade holds the network's own rewarded video, not one it made itself.
    EXPECT_EQ(f->rewardBasedVideo, Sandbox::instance().bannerNetwork()->rewardedVideo());
}

TEST_F(AdmobScriptTest, BeforeAnyFacadeTheStandInTakesCallsAndDoesNothing) {
    AdmobScript* standIn = AdmobScript::Instance();
    ASSERT_NE(standIn, nullptr);
    standIn->AdmobBannerTopCenter();
    standIn->showFailAdd();
    EXPECT_FALSE(standIn->IsRewardedAdAvailable());
    // Calls are journalled even with no facade to carry them out, while nothing reaches a network.
    // A question such as IsRewardedAdAvailable counts as a call too and is answered with false.
    EXPECT_EQ(take(AdJournalKind::Calls), (Lines{"AdmobBannerTopCenter", "showFailAdd", "IsRewardedAdAvailable"}));
    EXPECT_TRUE(take(AdJournalKind::Requests).empty());
    EXPECT_EQ(loggedLines("No ad facade exists yet; showFailAdd is ignored"), 1);
    AdmobScript* f = makeFacade();
    EXPECT_EQ(AdmobScript::Instance(), f);
    // A caller that kept the stand-in reaches the facade now.
    standIn->AdmobBannerBigBanner();
    EXPECT_EQ(f->bannerViewText(), "300x250@TopLeft");
}

TEST_F(AdmobScriptTest, OperationsBeforeTheFirstFrameWork) {
    AdmobScript* f = makeFacade();
    call(f, "Hidebanner");
    call(f, "ShowIntertitialAdmob");
    call(f, "ShowRewadedAd");
    call(f, "showMainMenuAdd");
    // The first two lines come from ShowRewadedAd, which finds no video ready and asks for a load.
    // The rest comes from showMainMenuAdd, which finds nothing to show and refreshes. Hiding a
    // banner or showing an interstitial that does not exist yet asks for nothing.
    EXPECT_EQ(take(AdJournalKind::Requests),
              (Lines{"ready?:video:rewardedVideo", "load:rewarded", "ready?:video:default"} + kRefresh));
    frames(2);
    // The rewarded handlers went on at that first request, and only then.
    EXPECT_EQ(loggedLines("request has successfully loaded."), 1);
    EXPECT_TRUE(f->IsRewardedAdAvailable());
}

TEST_F(AdmobScriptTest, OnlyCallsFromOutsideAreJournalled) {
    AdmobScript* f = readyFacade();
    call(f, "showFailAdd");        // interstitial shown; its opening refreshes inside the facade
    f->LogAdmobInter();            // a public operation called by game code
    frames(3);
    // One call came by name and the other straight from C++, and both are listed: what counts is
    // that it comes from outside, not the route it takes.
    EXPECT_EQ(take(AdJournalKind::Calls), (Lines{"showFailAdd", "LogAdmobInter"}));
}

TEST_F(AdmobScriptTest, EveryPlacementTakesItsFirstChoiceWhenBothAreReady) {
    struct Case {
        const char* placement;
        const char* shown;
    };
    // Both kinds are loaded in every case, so the shown ad reveals which one the placement prefers
    // and not merely which one was available.
    const Case cases[] = {
        {"showMainMenuAdd", "interstitial:banner"}, {"showSelectionAdd", "video:default"},
        {"showFinalAdd", "video:default"},          {"showSuccessAdd", "interstitial:banner"},
        {"showFailAdd", "interstitial:banner"},     {"showPauseAdd", "video:default"},
        {"showStoreSceneAdd", "video:default"},     {"showGameplayAdd", "video:default"},
        {"showMidScene1Add", "video:default"},      {"showMidScene2Add", "video:default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        // Without a fresh start the second case would create its facade beside the first one, and
        // it would be a duplicate that removes itself.
        freshProcess();
        AdmobScript* f = readyFacade();
        call(f, c.placement);
        EXPECT_EQ(take(AdJournalKind::Shown), (Lines{c.shown}));
        // An interstitial first choice does not ask the video network at all.
        const Lines asked = take(AdJournalKind::Requests);
        // No frame has run since the call, so the refresh that follows an opened interstitial is
        // not in the list yet. A video placement has asked its one question by now.
        EXPECT_EQ(asked, std::string(c.shown) == "video:default" ? Lines{"ready?:video:default"} : Lines{});
    }
}

TEST_F(AdmobScriptTest, PlacementWithNothingReadyShowsNothingAndRefreshesOnce) {
    // The number is how often the placement asks the video network before giving up. showFinalAdd
    // asks twice, the others once.
    const std::pair<const char*, int> cases[] = {
        {"showMainMenuAdd", 1}, {"showSelectionAdd", 1}, {"showFinalAdd", 2}, {"showSuccessAdd", 1},
        {"showFailAdd", 1},     {"showPauseAdd", 1},     {"showStoreSceneAdd", 1}, {"showGameplayAdd", 1},
        {"showMidScene1Add", 1}, {"showMidScene2Add", 1},
    };
    for (const auto& [placement, questions] : cases) {
        SCOPED_TRACE(placement);
        freshProcess();
        // The fill is switched off between the two helpers: freshProcess resets the sandbox, and
        // readyFacade already runs the frames in which the ads would load.
        Sandbox::instance().setFill(Sandbox::Fill::Interstitial, false);
        Sandbox::instance().setFill(Sandbox::Fill::VideoDefault, false);
        AdmobScript* f = readyFacade();
        call(f, placement);
        // Round brackets make this a count and a value: 2 gives two equal lines. For showFinalAdd
        // the whole expected list is then those two and the three of kRefresh, five lines.
        Lines expected(static_cast<size_t>(questions), "ready?:video:default");
        EXPECT_EQ(take(AdJournalKind::Requests), expected + kRefresh);
        // The refreshed loads fail again during these frames. That must not start another refresh,
        // or the requests would go round for ever.
        frames(3);
        EXPECT_TRUE(take(AdJournalKind::Requests).empty());
        EXPECT_TRUE(take(AdJournalKind::Shown).empty());
    }
}

TEST_F(AdmobScriptTest, PlacementVideoRefreshesUnlessSkipped) {
    const std::pair<ads::ShowResult, bool> cases[] = {
        {ads::ShowResult::Finished, true}, {ads::ShowResult::Failed, true}, {ads::ShowResult::Skipped, false}};
    for (const auto& [result, refreshes] : cases) {
        SCOPED_TRACE(std::string(ads::showResultName(result)));
        freshProcess();
        AdmobScript* f = readyFacade();
        // Must follow freshProcess, which resets the sandbox, and come before the call that plays
        // the video.
        Sandbox::instance().setVideoResult(result);
        call(f, "showGameplayAdd");
        frames(1);
        EXPECT_EQ(take(AdJournalKind::Requests), refreshes ? Lines{"ready?:video:default"} + kRefresh : Lines{"ready?:video:default"});
        // A placement video earns nothing, even when watched to its end. The key must be absent,
        // which is stricter than a balance of zero.
        EXPECT_FALSE(ProgressStore::instance().hasKey(ProgressKeys::PlayerCoins));
    }
}

TEST_F(AdmobScriptTest, DuplicateRemovesItselfAndPassesCallsOn) {
    AdmobScript* first = readyFacade();
    AdmobScript* copy = makeFacade("AdsAgain");
    // The copy knows what it is as soon as it is created, before any frame, so it never takes over
    // the instance.
    EXPECT_TRUE(copy->isDuplicate());
    EXPECT_EQ(AdmobScript::Instance(), first);
    // Until it is gone at the end of the frame, a call on the copy reaches the first one.
    call(copy, "AdmobBannerBottomLeft");
    EXPECT_EQ(first->bannerViewText(), "320x50@BottomLeft");
    // The call passes through two facades but is journalled once, as the forwarding happens
    // inside.
    EXPECT_EQ(take(AdJournalKind::Calls), (Lines{"AdmobBannerBottomLeft"}));
    frames(2);
    EXPECT_EQ(loggedLines("InterstitialAdTest was destroyed!"), 1);
    EXPECT_FALSE(World::instance().findPath("/AdsAgain"));
    // Only the banner was requested in these frames. Had the copy set up the networks before it
    // went, their init and load lines would be here too.
    EXPECT_EQ(take(AdJournalKind::Requests), (Lines{"banner:320x50@BottomLeft"}));
    EXPECT_EQ(AdmobScript::Instance(), first);
}

TEST_F(AdmobScriptTest, FacadeSurvivesSceneLoads) {
    const std::string path = tempFile("ads_scene.json", R"({"objects": [{"name": "Ads", "components": [{"type": "AdmobScript"}]}]})");
    const std::string other = tempFile("ads_other.json", R"({"objects": [{"name": "Nothing"}]})");
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "AdsScene", 30, err)) << err;
    AdmobScript* f = AdmobScript::Instance();
    frames(1);
    // This scene has no facade, so the one found afterwards can only be the object that survived
    // the load.
    ASSERT_TRUE(SceneManager::loadSceneFileNow(other, "Other", 31, err)) << err;
    frames(1);
    EXPECT_EQ(AdmobScript::Instance(), f);
    EXPECT_TRUE(World::instance().findPath("/Ads"));
    // Loading the first scene again builds a second facade next to the survivor. It has to give
    // way, which the single destruction line below confirms.
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "AdsScene", 30, err)) << err;
    frames(1);
    EXPECT_EQ(AdmobScript::Instance(), f);
    EXPECT_EQ(loggedLines("InterstitialAdTest was destroyed!"), 1);
}

TEST_F(AdmobScriptTest, HandlersOfAGoneFacadeStayQuiet) {
    AdmobScript* f = makeFacade();
    frames(1);   // everything requested, nothing loaded yet
    // The rewarded video belongs to the network and outlives the facade, so its handler count can
    // still be read after the facade is gone. The shared pointer is taken beforehand for that
    // purpose.
    auto video = Sandbox::instance().bannerNetwork()->rewarded();
    EXPECT_EQ(video->events.loaded.handlerCount(), 1u);
    f->object().destroy();
    frames(1);   // gone at the end of this frame, before the loads report
    frames(2);
    EXPECT_EQ(loggedLines("HandleAdLoaded event received"), 0);
    EXPECT_EQ(loggedLines("Interstitial ad loaded."), 0);
    // Zero means that the facade took its handler off. A handler left behind would run on a
    // destroyed component as soon as the load reports.
    EXPECT_EQ(video->events.loaded.handlerCount(), 0u);
    EXPECT_FALSE(AdmobScript::instance);
}

TEST_F(AdmobScriptTest, AttachingInterstitialHandlersAgainDoesNotDoubleThem) {
    AdmobScript* f = readyFacade();
    f->AdmobInitEvents();
    f->AdmobInitEvents();
    // Setup has attached the handlers once already, so these were the second and third times. The
    // count must still be 1.
    EXPECT_EQ(f->interstitial->events.closed.handlerCount(), 1u);
    f->ShowIntertitialAdmob();
    frames(1);
    EXPECT_EQ(loggedLines("HandleAdClosed event received"), 1);
}

TEST_F(AdmobScriptTest, ReplacedInterstitialStillReportsItsOwnClosing) {
    Sandbox::instance().setWindowedTiming(Sandbox::Timing{0.0, -1.0, 6.0});
    Sandbox::instance().setHeadless(false);   // interstitials stay until closed
    AdmobScript* f = readyFacade();
    // A second reference to the ad on show, kept because the facade lets go of it for the
    // successor as soon as it opens.
    auto shown = f->interstitial;
    f->ShowIntertitialAdmob();
    frames(1);
    EXPECT_NE(f->interstitial, shown);   // its successor was asked for when it opened
    // Throws away the requests made up to the opening, so that the last check sees only what the
    // closing asks for.
    take(AdJournalKind::Requests);
    ASSERT_TRUE(Sandbox::instance().pressClose());
    EXPECT_EQ(loggedLines("HandleAdClosed event received"), 1);
    EXPECT_EQ(take(AdJournalKind::Requests), (Lines{"load:interstitial"}));
}

TEST_F(AdmobScriptTest, ClosingSecondNetworkAdReleasesThatAdNotItsSuccessor) {
    AdmobScript* f = readyFacade();
    ASSERT_TRUE(f->isLoaded);
    auto closing = f->interstitialAdSecondNet;
    f->ShowInterstitialSecondNet();
    // Has to come before the next frame. The first ad's closing is then reported while the
    // facade's field already holds the successor, and a handler that released whatever the field
    // holds would release the wrong ad.
    f->LoadInterstitialSecondNet();   // a successor, made while the first one is up
    auto successor = f->interstitialAdSecondNet;
    frames(1);
    EXPECT_TRUE(f->didClose);
    // The cast reaches the sandbox type, which can tell whether it was released. It is not checked
    // at run time and relies on the sandbox networks being the ones in use.
    EXPECT_TRUE(std::static_pointer_cast<ads::SandboxSecondInterstitial>(closing)->released());
    EXPECT_FALSE(std::static_pointer_cast<ads::SandboxSecondInterstitial>(successor)->released());
    EXPECT_EQ(f->interstitialAdSecondNet, successor);
    EXPECT_TRUE(f->isLoaded);   // the successor loaded on the same frame
    f->ShowInterstitialSecondNet();
    // The second line shows that the successor was still usable after the first ad had been
    // released.
    EXPECT_EQ(take(AdJournalKind::Shown), (Lines{"interstitial:second", "interstitial:second"}));
}

TEST_F(AdmobScriptTest, RewardAddsToTheStoredCoinsAndStopsAtTheTop) {
    // A reward is 200 coins: 35 becomes 235. Starting 50 below the largest int32_t, the plain sum
    // would pass it by 150, so the balance stops at the maximum instead of wrapping to a negative
    // number.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 200}, {35, 235}, {std::numeric_limits<int32_t>::max() - 50, std::numeric_limits<int32_t>::max()}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        freshProcess();
        ProgressStore::instance().setInt(ProgressKeys::PlayerCoins, before);
        AdmobScript* f = readyFacade();
        f->ShowRewadedAd();
        frames(1);
        EXPECT_EQ(ProgressStore::instance().getInt(ProgressKeys::PlayerCoins), after);
    }
}

TEST_F(AdmobScriptTest, IOSUsesTheAndroidIdentifiers) {
    // Set before the facade exists, so that it sees this platform from its creation on.
    Host::setPlatform("iOS");
    AdmobScript* f = readyFacade();
    // The iOS field has a value of its own. The Android identifier found below is therefore a
    // choice and not a fallback for an empty field.
    ASSERT_FALSE(f->admobIOSBannerID.empty());
    f->AdmobBannerTopRight();
    f->ShowRewadedAd();
    f->ShowRewadedAd();
    auto banners = Sandbox::instance().bannerNetwork()->banners();
    ASSERT_FALSE(banners.empty());
    EXPECT_EQ(banners.back()->adUnitId(), f->admobAndroidBannerID);
    EXPECT_EQ(Sandbox::instance().bannerNetwork()->applicationId(), f->admobAndroidAapID);
    EXPECT_EQ(Sandbox::instance().bannerNetwork()->rewarded()->lastAdUnitId(), f->admobAndroidRewadedAdId);
    EXPECT_EQ(Sandbox::instance().bannerNetwork()->currentInterstitial()->adUnitId(), f->admobAndroidIntertestialID);
}

// Adds a content folder whose ads.json a test writes itself. The facade reads the file when it is
// created, so write has to come before makeFacade.
class AdmobSettingsTest : public AdmobScriptTest {
protected:
    void SetUp() override {
        AdmobScriptTest::SetUp();
        content_.emplace();
    }
    void TearDown() override {
        content_.reset();
        AdmobScriptTest::TearDown();
    }
    void write(const std::string& text) {
        // Removing a file that does not exist is no error, so this works whether or not the folder
        // already holds an ads.json.
        std::filesystem::remove(content_->file("ads.json"));
        content_->write("ads.json", text);
    }
    // Optional so that the folder lives from SetUp to TearDown and is gone before the base fixture
    // takes the world down.
    std::optional<TempContentFolder> content_;
};

TEST_F(AdmobSettingsTest, FileFillsWhatTheSceneLeavesEmptyAndReportsWhatNeitherGives) {
    write(R"({
      "admobAndroidAapID": "app", "admobAndroidBannerID": "banner", "admobAndroidBigBannerID": "big",
      "admobAndroidRewadedAdId": 42,
      "admobIOSAapID": "a", "admobIOSBannerID": "b", "admobIOSIntertestialID": "c", "admobIOSRewadedAdId": "d",
      "videoNetworkGameId": "1234567",
      "bannerColour": "red"
    })");
    AdmobScript* f = makeFacade();
    const std::string file = content_->file("ads.json");
    EXPECT_TRUE(loggedError({"/Ads: admobAndroidIntertestialID is set neither in the scene nor in " + file, "stay empty"}));
    EXPECT_TRUE(loggedError({file + ": \"admobAndroidRewadedAdId\" must be a non-empty text", "ignored"}));
    // The same key is reported twice: once because 42 is not a text, and again because the ignored
    // value leaves the field empty.
    EXPECT_TRUE(loggedError({"/Ads: admobAndroidRewadedAdId is set neither in the scene nor in " + file, "stay empty"}));
    // The two values of the build are not read from the file.
    EXPECT_TRUE(loggedError({file, "\"videoNetworkGameId\" is not an ad setting"}));
    EXPECT_TRUE(loggedError({file, "\"bannerColour\" is not an ad setting"}));
    EXPECT_EQ(f->admobAndroidBannerID, "banner");
    frames(2);
    EXPECT_EQ(Sandbox::instance().videoNetwork()->gameId(), AdmobScript::kVideoNetworkGameId);
    ASSERT_TRUE(f->interstitialAdSecondNet);
    EXPECT_EQ(std::static_pointer_cast<ads::SandboxSecondInterstitial>(f->interstitialAdSecondNet)->placementId(),
              AdmobScript::kSecondNetworkPlacementId);
    // The ads without identifiers only fail to load; the rest work.
    EXPECT_EQ(loggedLines("HandleFailedToReceiveAd event received with message: Invalid ad unit identifier"), 1);
    EXPECT_EQ(loggedLines("HandleRewardBasedVideoFailedToLoad event received with message: Invalid ad unit identifier"), 1);
    // The banner network's interstitial has no identifier here and fails, so this line comes from
    // another network's ad.
    EXPECT_EQ(loggedLines("Interstitial ad loaded."), 1);
    EXPECT_TRUE(Sandbox::instance().videoNetwork()->peekReady(std::nullopt));
    f->AdmobBannerTopCenter();
    frames(1);
    EXPECT_EQ(loggedLines("HandleAdLoaded event received"), 1);
}

// A facade as a scene file sets it: the scene's identifiers are the ones the networks get, and only
// the fields it leaves empty come from the file.
TEST_F(AdmobSettingsTest, SceneIdentifiersWinOverTheFile) {
    // The file- and scene- prefixes make every value tell where it came from.
    write(R"({"admobAndroidAapID": "file-app", "admobAndroidBannerID": "file-banner",
              "admobAndroidBigBannerID": "file-big", "admobAndroidIntertestialID": "file-inter",
              "admobAndroidRewadedAdId": "file-rewarded", "admobIOSAapID": "a", "admobIOSBannerID": "b",
              "admobIOSIntertestialID": "c", "admobIOSRewadedAdId": "d"})");
    const std::string text = R"({"objects": [{"name": "AdFacade", "components": [{"type": "AdmobScript",
        "admobAndroidAapID": "scene-app", "admobAndroidBannerID": "scene-banner",
        "admobAndroidIntertestialID": "scene-inter", "admobAndroidRewadedAdId": "scene-rewarded"}]}]})";
    std::string error;
    auto parsed = parseSceneText(text, "ads_scene.json", error);
    ASSERT_TRUE(parsed) << error;
    const int id = World::instance().newSceneRecord("AdsScene", "ads_scene.json", 1);
    ASSERT_TRUE(buildScene(*parsed, id, error)) << error;
    World::instance().installScene(id);
    AdmobScript* f = AdmobScript::instance.get();
    ASSERT_NE(f, nullptr);
    frames(2);
    EXPECT_EQ(Sandbox::instance().bannerNetwork()->applicationId(), "scene-app");
    EXPECT_EQ(Sandbox::instance().bannerNetwork()->currentInterstitial()->adUnitId(), "scene-inter");
    EXPECT_EQ(Sandbox::instance().bannerNetwork()->rewarded()->lastAdUnitId(), "scene-rewarded");
    f->AdmobBannerTopCenter();
    f->AdmobBannerBigBanner();
    auto banners = Sandbox::instance().bannerNetwork()->banners();
    ASSERT_GE(banners.size(), 2u);
    // Banners are listed in the order they were made, so the last two belong to the two calls
    // above.
    EXPECT_EQ(banners[banners.size() - 2]->adUnitId(), "scene-banner");
    EXPECT_EQ(banners.back()->adUnitId(), "file-big");   // left empty in the scene
    // The scene gives no iOS identifiers, but the file does. No field ends up empty, so no error
    // may be logged.
    for (const auto& l : Log::captured()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(AdmobSettingsTest, UnreadableFileLeavesEveryAdEmptyWithOneReport) {
    // Breaks off where a value should follow, so the text cannot be parsed and none of it is used.
    write("{ \"admobAndroidAapID\": ");
    AdmobScript* f = makeFacade();
    EXPECT_TRUE(loggedError({content_->file("ads.json"), "syntax error at line 1"}));
    EXPECT_TRUE(f->admobAndroidBannerID.empty());
    f->AdmobBannerBigBanner();
    frames(2);
    // One message is for the interstitial requested in the first frame, the other for the big
    // banner. The rewarded video reports its failures through a different handler.
    EXPECT_EQ(loggedLines("HandleFailedToReceiveAd event received with message: Missing application identifier"), 2);
}

} // namespace
} // namespace ll::test
