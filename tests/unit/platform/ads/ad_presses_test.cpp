// The player's presses on the sandbox ads drawn over the UI: a full-screen ad takes every press
// (its close button closes it, anywhere else is a click on it), a banner takes the presses that
// land on it, and the UI and the game's touches below get none of them.
#include "platform/ads/ad_layout.h"
#include "platform/ads/sandbox.h"
#include "platform/ads/sandbox_networks.h"
#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

using Lines = std::vector<std::string>;
using ads::AdAnchor;
using ads::AdEvents;
using ads::AdRequest;
using ads::BannerSize;
using ads::Sandbox;

// One button over the whole screen that records what reaches it.
const char* const kScene = R"({"objects":[
  {"name":"Logic","components":[{"type":"UiProbe","label":"logic"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Screen","components":[
        {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Image"},
        {"type":"UiProbe","label":"screen"},
        {"type":"Button","onClick":[{"target":"/Logic","type":"UiProbe","method":"ping"}]}]}
  ]}
]})";

Vec2 centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

class AdPressTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        sandbox().reset();
        // Windowed timing: full-screen ads stay until closed, videos run 2 s.
        sandbox().setHeadless(false);
        sandbox().setWindowedTiming(Sandbox::Timing{0.0, -1.0, 2.0});
        for (int k = 0; k < Sandbox::kFillKinds; ++k) sandbox().setFill(static_cast<Sandbox::Fill>(k), true);
        ASSERT_EQ(loadScene("ad_presses.json", kScene), "");
        frames(1);
        journal().clear();
    }
    void TearDown() override {
        sandbox().setHeadless(true);
        sandbox().setWindowedTiming(Sandbox::Timing{});
        sandbox().reset();
        UiTest::TearDown();
    }
    static Sandbox& sandbox() { return Sandbox::instance(); }

    void listen(AdEvents& ev, const std::string& who) {
        ev.opening.attach([who] { journal().push_back(who + ".opening"); });
        ev.closed.attach([who] { journal().push_back(who + ".closed"); });
        ev.leftApplication.attach([who] { journal().push_back(who + ".left"); });
    }
    // A loaded interstitial of the banner network, put on screen and opened.
    std::shared_ptr<ads::InterstitialAd> showInterstitial() {
        auto ad = sandbox().bannerNetwork()->createInterstitial("unit");
        listen(ad->events, "i");
        ad->loadAd(AdRequest{});
        frames(1);
        ad->show();
        frames(1);
        journal().clear();
        return ad;
    }
    // A finger down and up at the point, then the frame that handles it.
    static void press(Vec2 p, int id = 1) {
        touch(p, id);
        frames(1);
    }
    static const Lines kUiGotIt;
};

const Lines AdPressTest::kUiGotIt{"screen.down#1", "screen.up#1", "logic.ping"};

TEST_F(AdPressTest, FullScreenAdTakesEveryPressAndItsCloseButtonClosesIt) {
    // The close button sits where it is painted on every screen size and shape.
    const std::pair<int, int> screens[] = {{1280, 720}, {2560, 1440}, {720, 1280}};
    for (const auto& [w, h] : screens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::setSize(w, h);
        auto ad = showInterstitial();
        const Rect close = ads::closeButtonRect(w, h);

        // Anywhere but the close button, just beside it included, is a click on the ad.
        for (Vec2 p : {Vec2(w * 0.5f, h * 0.5f), Vec2(close.x - 2, close.y + 2), Vec2(2, h - 2)}) {
            press(p);
            EXPECT_EQ(journal(), (Lines{"i.left"})) << p.x << "," << p.y;
            journal().clear();
        }
        // Nothing below saw those fingers: neither as touches nor their moves and lifts.
        Input::pointerDown(2, {w * 0.5f, h * 0.5f});
        Input::pointerMove(2, {w * 0.5f + 40, h * 0.5f});
        frames(1);
        EXPECT_EQ(Input::touchCount(), 0);
        EXPECT_FALSE(Input::pointerWentDown());
        Input::pointerUp(2, {w * 0.5f + 40, h * 0.5f});
        frames(1);
        EXPECT_FALSE(Input::pointerWentUp());
        ASSERT_EQ(sandbox().fullScreenAds().size(), 1u);
        journal().clear();

        // A press on the close button's edge closes it; the next press reaches the UI again.
        press({close.x + 1, close.y + close.height - 1});
        EXPECT_EQ(journal(), (Lines{"i.closed"}));
        EXPECT_TRUE(sandbox().fullScreenAds().empty());
        journal().clear();
        press(centre(close));
        EXPECT_EQ(journal(), kUiGotIt);
        journal().clear();
    }
}

TEST_F(AdPressTest, ClosingARewardedVideoDuringItsCountdownSkipsIt) {
    auto video = sandbox().bannerNetwork()->rewardedVideo();
    listen(video->events, "rv");
    video->rewarded.attach([] { journal().push_back("rv.rewarded"); });
    video->loadAd(AdRequest{}, "unit");
    frames(1);
    video->show();
    frames(30);
    ASSERT_EQ(sandbox().fullScreenAds().size(), 1u);
    EXPECT_GT(sandbox().fullScreenAds()[0].secondsLeft, 1.0);
    journal().clear();
    press(centre(ads::closeButtonRect(Screen::width(), Screen::height())));
    frames(150);   // past the video's end: no reward comes late
    EXPECT_EQ(journal(), (Lines{"rv.closed"}));

    // Left to run out, the same video rewards; the UI below got nothing all along.
    video->loadAd(AdRequest{}, "unit");
    frames(1);
    video->show();
    frames(1);
    press({640, 360});
    frames(130);
    EXPECT_EQ(journal(), (Lines{"rv.closed", "rv.opening", "rv.left", "rv.rewarded", "rv.closed"}));
}

TEST_F(AdPressTest, BannerTakesThePressesOnItAndTheTopmostOneWins) {
    auto top = sandbox().bannerNetwork()->createBanner("unit", BannerSize::Banner, AdAnchor::TopLeft);
    auto big = sandbox().bannerNetwork()->createBanner("unit", BannerSize::MediumRectangle, AdAnchor::TopLeft);
    auto bottom = sandbox().bannerNetwork()->createBanner("unit", BannerSize::Banner, AdAnchor::BottomCenter);
    listen(top->events, "top");
    listen(big->events, "big");
    listen(bottom->events, "bottom");
    for (auto* b : {&top, &big, &bottom}) (*b)->loadAd(AdRequest{});
    frames(1);
    ASSERT_EQ(sandbox().visibleBanners().size(), 3u);
    journal().clear();

    const Rect bottomRect = ads::bannerRect(sandbox().visibleBanners()[2], 1280, 720);
    struct Case {
        Vec2 point;
        Lines expected;
    };
    const Case cases[] = {
        {{10, 10}, {"big.opening", "big.left", "big.closed"}},   // under both: the later one is on top
        {centre(bottomRect), {"bottom.opening", "bottom.left", "bottom.closed"}},
        {{bottomRect.x - 2, bottomRect.y + 10}, kUiGotIt},       // beside it: the UI's
        {{640, 360}, kUiGotIt},
    };
    for (const Case& c : cases) {
        press(c.point);
        EXPECT_EQ(journal(), c.expected) << c.point.x << "," << c.point.y;
        journal().clear();
    }

    // A hidden banner takes nothing any more.
    bottom->hide();
    press(centre(bottomRect));
    EXPECT_EQ(journal(), kUiGotIt);
}

TEST_F(AdPressTest, NothingOnScreenLeavesEveryPressToTheGame) {
    EXPECT_FALSE(ads::pressAds(sandbox(), {640, 360}, 1280, 720));
    Input::pointerDown(1, {640, 360});
    frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    Input::pointerUp(1, {640, 360});
    frames(1);
    EXPECT_EQ(journal(), kUiGotIt);
}

} // namespace
} // namespace ll::test
