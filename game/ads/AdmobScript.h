#pragma once
// AdmobScript: the game's one ad facade. Every banner, full-screen ad and rewarded video the game
// asks for goes through it; it picks the network, falls back to another when the first has
// nothing ready, and asks for fresh ads after one was shown or when nothing was ready.
//
// Reaching it: AdmobScript::Instance(). The first facade created registers itself there and
// survives every scene load; a facade that a later scene load brings along destroys its own
// object at creation and takes no part (calls made on it go to the registered one). Until a
// facade exists, Instance() answers with a stand-in that records the call and ignores it, so
// callers never need to test for one.
//
// Every public operation returns at once, may be called at any time, in any order and any number
// of times, and reports nothing back. Calls from outside the facade (game code, buttons,
// scenarios) are journalled for the scenarios' `expect adcalls`; the steps the facade runs
// inside itself (its first-frame set-up, a placement's refresh, the networks' handlers) are not.
//
// Identifiers: the ad unit and application identifiers are designer fields, set on the facade in
// the scene. One the scene leaves empty is taken from content/ads.json (a key named like the
// field), the fallback for test scenes and for a designer trying out new units; one that neither
// gives, or a malformed entry of the file, is reported when the facade is created, naming the
// object, the file and the key. That identifier stays empty and the network concerned simply has
// nothing to show. The video network's game identifier and the second network's placement
// identifier are values of the build (kVideoNetworkGameId, kSecondNetworkPlacementId).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/ad_networks.h"
#include "platform/core/reflection.h"

namespace ll {

class AdmobScript : public Component {
    LL_COMPONENT(AdmobScript)
public:
    // --- process-wide value ---------------------------------------------------------------------
    // The registered facade; reads none before the first one and once its object is gone.
    static Ref<AdmobScript> instance;
    // The registered facade, or the stand-in while there is none (never null).
    static AdmobScript* Instance();

    // --- identifiers (designer fields; content/ads.json fills those the scene leaves empty) --------------
    std::string admobAndroidBigBannerID;
    std::string admobAndroidAapID;
    std::string admobAndroidBannerID;
    std::string admobAndroidIntertestialID;
    std::string admobAndroidRewadedAdId;
    // The same four for iOS. No operation reads them: every platform uses the Android ones.
    std::string admobIOSAapID;
    std::string admobIOSBannerID;
    std::string admobIOSIntertestialID;
    std::string admobIOSRewadedAdId;

    // --- values of the build ------------------------------------------------------------------------------
    // The video network's game identifier (7 digits) and the second network's placement
    // identifier (15 digits, an underscore, 15 digits).
    static constexpr const char* kVideoNetworkGameId = "1000001";
    static constexpr const char* kSecondNetworkPlacementId = "100000000000001_100000000000002";

    // --- ad objects (set by code) -----------------------------------------------------------------------
    std::shared_ptr<ads::BannerView> bannerView;                    // the banner last requested
    std::shared_ptr<ads::InterstitialAd> interstitial;              // the interstitial last requested
    std::shared_ptr<ads::RewardedVideoAd> rewardBasedVideo;         // the network's single rewarded video
    std::shared_ptr<ads::SecondInterstitial> interstitialAdSecondNet;
    // The second network's interstitial has loaded and has not been shown since.
    bool isLoaded = false;
    // The second network's interstitial has closed since it last loaded.
    bool didClose = false;

    static void reflect(TypeBuilder<AdmobScript>& t);

    // Creation: registers the first facade (kept across loads) or removes a duplicate.
    void awake() override;
    // First frame: initialises the networks and requests the first ads.
    void start() override;
    // Releases the second network's interstitial.
    void onDestroy() override;

    // --- banners ----------------------------------------------------------------------------------
    void AdmobINIT();
    void AdmobBannerBigBanner();      // 300x250, top left
    void AdmobBannerTopCenter();      // 320x50 from here on
    void AdmobBannerTopLeft();
    void AdmobBannerTopRight();
    void AdmobBannerBottomCenter();
    void AdmobBannerBottomLeft();
    void AdmobBannerBottomRight();
    // Hides the banner last requested; nothing before the first.
    void Hidebanner();

    // --- full-screen ads ------------------------------------------------------------------------------
    void ShowIntertitialAdmob();
    void ShowInterstitialVideoNet();
    bool IsRewardedAdAvailable();
    void ShowRewadedAd();
    void ShowRewardedAdVideoNet();
    void LoadInterstitialSecondNet();
    void ShowInterstitialSecondNet();
    void AdmobInitEvents();
    void LogAdmobInter();

    // --- placements: one per moment of the game -----------------------------------------------------------
    void showMainMenuAdd();
    void showSelectionAdd();
    void showFinalAdd();
    void showSuccessAdd();
    void showFailAdd();
    void showPauseAdd();
    void showStoreSceneAdd();
    void showGameplayAdd();
    void showMidScene1Add();
    void showMidScene2Add();

    // --- handlers the networks call -------------------------------------------------------------------------
    void HandleShowResult(ads::ShowResult result);
    void HandleRewardShowResult(ads::ShowResult result);

    void HandleOnAdLoadedBanner();
    void HandleOnAdFailedToLoadBanner(const std::string& message);
    void HandleOnAdOpenedBanner();
    void HandleOnAdClosedBanner();
    void HandleOnAdLeftApplicationBanner();

    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoLeftApplication();

    // --- for scenarios and tests ----------------------------------------------------------------------------
    // "320x50@TopCenter" for the banner last requested, "none" before the first.
    std::string bannerViewText() const;
    // Whether this object removed itself as a second facade.
    bool isDuplicate() const { return duplicate_; }
    // Forgets the registered facade and the call depth (a fresh process, for scenarios).
    static void resetProcessState();

    // How many coins one watched rewarded video is worth.
    static constexpr int32_t kRewardCoins = 200;
    // The video network's placement of rewarded videos.
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

private:
    enum class Choice { Video, Interstitial };
    class OutsideCall;
    class InsideStep;

    static AdmobScript& standIn();
    // Runs `step` on the facade that serves this call (this one, or the registered one for a
    // duplicate or the stand-in), journalling it when it comes from outside.
    template <class Step>
    void serve(const char* operation, Step&& step);

    // Fills the identifiers the scene left empty from content/ads.json.
    void fillIdentifiersFromFile();
    void requestBanner(const std::string& adUnitId, ads::BannerSize size, ads::AdAnchor anchor);
    void RequestInterstitial();
    void RequestRewardedVideo();
    void refresh();
    void attachInterstitialHandlers();
    void attachRewardedHandlers();
    void detachRewardedHandlers();
    bool interstitialLoaded() const;
    bool tryVideo();
    void runPlacement(std::initializer_list<Choice> choices);
    void grantReward();

    bool duplicate_ = false;
    bool standIn_ = false;
    bool initialized_ = false;
    std::string bannerViewText_ = "none";
    // The interstitial its five handlers were attached to, so that attaching twice is harmless.
    std::weak_ptr<ads::InterstitialAd> handlersOn_;
    // The rewarded video's handlers, attached once; kept to detach them when the facade goes.
    std::weak_ptr<ads::RewardedVideoAd> rewardedHandlersOn_;
    uint64_t rewardedIds_[7] = {};

    // Depth of facade operations under way; only depth 0 is a call from outside.
    static int callDepth_;
};

} // namespace ll
