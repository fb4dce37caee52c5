#pragma once
// The local sandbox behind the five ad network clients: what desktop and headless runs use in
// place of real ad networks.
//
// Fill: each kind of ad (banners, the banner network's interstitials and rewarded video, the
// video network's two placements, the second network's interstitials) either fills or has
// nothing to fill. A windowed run takes this from the "sandbox" block of content/ads.json; a
// headless run and every scenario start with everything filled. A load that is due while its kind
// does not fill fails with "No fill"; a load with a missing identifier fails with a message
// naming it.
//
// Timing: a load finishes `loadDelaySeconds` of real time after it was asked for, and never
// before the next frame; a full-screen interstitial closes by itself after `interstitialSeconds`
// (below 0: only its close button closes it); a video ends after `videoSeconds` with the result
// set by setVideoResult (finished unless told otherwise); closing a video early skips it. A
// headless run uses 0 for all three: loads finish on the next frame and full-screen ads close on
// the next frame.
//
// Events: every event is raised from pump(), an after-frame step of the frame loop, on the main
// thread; nothing is raised inside the call that asked for it. In one pump, loads that are due
// finish first (in the order they were asked for), then full-screen ads put up since the last
// pump open, then those whose time is over end.
//
// Screen: visible banners (size, anchor) and the stack of full-screen ads (the last one on top,
// with its close button and countdown) are kept here for the renderer to draw; pressClose,
// pressAd and tapBanner are the player's hands on them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_types.h"

namespace ll::ads {

class SandboxBanner;
class SandboxBannerNetwork;
class SandboxVideoNetwork;
class SandboxSecondNetwork;
class SandboxThirdNetwork;
class SandboxFourthNetwork;

// How a full-screen ad left the screen.
enum class ScreenExit {
    Closed,     // an interstitial's time was over, or its close button
    Finished,   // a video ran to its end
    Skipped,    // a video closed before its end
    Failed,     // a video that could not play
    TornDown,   // the ad's screen went away without a close
};

// A full-screen ad to put on screen.
struct FullScreenAd {
    enum class Kind { Interstitial, Video };
    std::string label;          // the shown journal's text
    Kind kind = Kind::Interstitial;
    bool rewarded = false;      // its countdown leads to a reward
    double seconds = 0.0;       // how long it stays by itself; below 0: until closed
    std::function<void()> onOpen;
    std::function<void(ScreenExit)> onExit;
    std::function<void()> onClick;
};

struct BannerOnScreen {
    BannerSize size = BannerSize::Banner;
    AdAnchor anchor = AdAnchor::TopCenter;
    std::string adUnitId;
};

struct FullScreenOnScreen {
    uint64_t id = 0;
    std::string label;
    FullScreenAd::Kind kind = FullScreenAd::Kind::Interstitial;
    bool rewarded = false;
    bool closeButton = true;
    double secondsLeft = -1.0;   // the countdown; below 0: none
};

class Sandbox {
public:
    enum class Fill { Banner, Interstitial, Rewarded, VideoDefault, VideoRewarded, Second };
    static constexpr int kFillKinds = 6;
    // The fill kind's key in content/ads.json and in messages.
    static const char* fillName(Fill fill);

    struct Timing {
        double loadDelaySeconds = 1.0;
        double interstitialSeconds = 5.0;
        double videoSeconds = 6.0;
    };

    static Sandbox& instance();

    // Headless runs: everything fills, loads finish and full-screen ads close on the next frame.
    void setHeadless(bool headless);
    bool headless() const { return headless_; }
    // The timing in force (all 0 when headless).
    Timing timing() const;
    // The windowed timing (from content/ads.json unless set here).
    void setWindowedTiming(const Timing& timing) { windowed_ = timing; }

    bool fills(Fill fill) const { return fill_[static_cast<int>(fill)]; }
    void setFill(Fill fill, bool fills) { fill_[static_cast<int>(fill)] = fills; }
    // How the next videos end when they run out their time.
    ShowResult videoResult() const { return videoResult_; }
    void setVideoResult(ShowResult result) { videoResult_ = result; }

    // Runs `fn` from the pump: not before the next frame and `seconds` of real time from now.
    void later(double seconds, std::function<void()> fn);
    // Raises what is due (see above). The frame loop runs it after every frame.
    void pump();

    // --- screen ----------------------------------------------------------------------------------
    uint64_t putOnScreen(FullScreenAd ad);
    bool isOnScreen(uint64_t id) const;
    // The ad's opening counts as raised (a scenario raised it by hand).
    void markOpened(uint64_t id);
    // Ends the ad now with that exit (its onExit runs); false when it is not on screen.
    bool endNow(uint64_t id, ScreenExit exit);
    // Takes it off screen without raising anything.
    void remove(uint64_t id);
    std::vector<FullScreenOnScreen> fullScreenAds() const;   // bottom first, top last
    std::vector<BannerOnScreen> visibleBanners() const;
    void bannerBecameVisible(std::shared_ptr<SandboxBanner> banner);
    void bannerHidden(const SandboxBanner* banner);

    // The player: the top full-screen ad's close button; a press on the ad itself; a tap on a
    // visible banner (0 is the one shown first). False when there is nothing there.
    bool pressClose();
    bool pressAd();
    bool tapBanner(size_t index);

    // --- the five networks --------------------------------------------------------------------------
    std::shared_ptr<SandboxBannerNetwork> bannerNetwork() const { return banner_; }
    std::shared_ptr<SandboxVideoNetwork> videoNetwork() const { return video_; }
    std::shared_ptr<SandboxSecondNetwork> secondNetwork() const { return second_; }
    std::shared_ptr<SandboxThirdNetwork> thirdNetwork() const { return third_; }
    std::shared_ptr<SandboxFourthNetwork> fourthNetwork() const { return fourth_; }

    // Ad objects made before the last reset do nothing any more.
    uint64_t epoch() const { return epoch_; }
    // Back to a fresh process with everything filled (scenario start): no pending loads, nothing
    // on screen, new networks, videos finishing.
    void reset();
    // Reads the "sandbox" block of content/ads.json again (windowed timing and fill).
    void loadSettings();

private:
    Sandbox();
    struct Pending {
        int64_t afterFrame;
        double dueAt;
        std::function<void()> fn;
    };
    struct OnScreen {
        uint64_t id;
        FullScreenAd ad;
        int64_t shownFrame;
        double shownAt;
        bool opened = false;
    };
    void makeNetworks();
    bool due(const OnScreen& s) const;
    ScreenExit timedExit(const OnScreen& s) const;
    OnScreen* find(uint64_t id);

    bool headless_ = false;
    Timing windowed_;
    bool fill_[kFillKinds];
    bool settingsFill_[kFillKinds];
    ShowResult videoResult_ = ShowResult::Finished;
    std::vector<Pending> pending_;
    std::vector<OnScreen> screen_;
    std::vector<std::shared_ptr<SandboxBanner>> banners_;
    uint64_t nextScreenId_ = 0;
    uint64_t epoch_ = 1;
    std::shared_ptr<SandboxBannerNetwork> banner_;
    std::shared_ptr<SandboxVideoNetwork> video_;
    std::shared_ptr<SandboxSecondNetwork> second_;
    std::shared_ptr<SandboxThirdNetwork> third_;
    std::shared_ptr<SandboxFourthNetwork> fourth_;
};

} // namespace ll::ads
