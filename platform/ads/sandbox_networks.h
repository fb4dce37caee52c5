#pragma once
// The five sandbox networks and their ad objects (timing, fill and events: sandbox.h). Besides
// their client interfaces they offer the hands a scenario or test needs: make an ad available or
// take it away now, and raise an event now.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/banner_network.h"
#include "platform/ads/fourth_network.h"
#include "platform/ads/sandbox.h"
#include "platform/ads/second_network.h"
#include "platform/ads/third_network.h"
#include "platform/ads/video_network.h"

namespace ll::ads {

// Load bookkeeping shared by the sandbox's ad objects: a load asked for while one is under way
// joins it; a load finished by hand makes the pending one stale.
struct SandboxLoad {
    bool loading = false;
    bool loaded = false;
    uint64_t generation = 0;
    uint64_t epoch = 0;
    bool live() const;
};

// --- banner network ------------------------------------------------------------------------------

class SandboxBanner : public BannerView, public std::enable_shared_from_this<SandboxBanner> {
public:
    SandboxBanner(std::weak_ptr<SandboxBannerNetwork> network, std::string adUnitId, BannerSize size, AdAnchor anchor);
    void loadAd(const AdRequest& request) override;
    void hide() override;

    BannerSize size() const { return size_; }
    AdAnchor anchor() const { return anchor_; }
    const std::string& adUnitId() const { return adUnitId_; }
    bool visible() const { return visible_; }
    bool hidden() const { return hidden_; }
    // "320x50@TopCenter".
    std::string label() const;
    // The player taps it: it opens, the player leaves the app, and comes back (closed).
    void tap();

private:
    void finishLoad(uint64_t generation);
    std::weak_ptr<SandboxBannerNetwork> network_;
    std::string adUnitId_;
    BannerSize size_;
    AdAnchor anchor_;
    SandboxLoad load_;
    bool hidden_ = false;
    bool visible_ = false;
};

class SandboxInterstitial : public InterstitialAd, public std::enable_shared_from_this<SandboxInterstitial> {
public:
    SandboxInterstitial(std::weak_ptr<SandboxBannerNetwork> network, std::string adUnitId);
    void loadAd(const AdRequest& request) override;
    bool isLoaded() const override;
    void show() override;

    const std::string& adUnitId() const { return adUnitId_; }
    bool onScreen() const;
    void makeAvailable();
    void takeAway();
    void raiseOpening();
    void raiseClosed();

private:
    void finishLoad(uint64_t generation);
    std::weak_ptr<SandboxBannerNetwork> network_;
    std::string adUnitId_;
    SandboxLoad load_;
    uint64_t screenId_ = 0;
};

class SandboxRewardedVideo : public RewardedVideoAd, public std::enable_shared_from_this<SandboxRewardedVideo> {
public:
    explicit SandboxRewardedVideo(std::weak_ptr<SandboxBannerNetwork> network);
    void loadAd(const AdRequest& request, const std::string& adUnitId) override;
    bool isLoaded() const override;
    void show() override;

    const std::string& lastAdUnitId() const { return adUnitId_; }
    bool onScreen() const;
    void makeAvailable();
    void takeAway();
    void raiseRewarded();
    void raiseClosed();

private:
    void finishLoad(uint64_t generation);
    std::weak_ptr<SandboxBannerNetwork> network_;
    std::string adUnitId_;
    SandboxLoad load_;
    uint64_t screenId_ = 0;
};

class SandboxBannerNetwork : public BannerNetwork, public std::enable_shared_from_this<SandboxBannerNetwork> {
public:
    void initialize(const std::string& applicationId) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, BannerSize size, AdAnchor anchor) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedVideoAd> rewardedVideo() override;

    // Why the network refuses a load for that ad unit now; "" when it accepts it.
    std::string refusal(const std::string& adUnitId) const;
    bool initialized() const { return initialized_; }
    const std::string& applicationId() const { return applicationId_; }

    // The newest interstitial that is not on screen, or null.
    std::shared_ptr<SandboxInterstitial> newestInterstitial() const;
    // The interstitial on screen (the top one), else the newest; null when none was made.
    std::shared_ptr<SandboxInterstitial> currentInterstitial() const;
    std::shared_ptr<SandboxRewardedVideo> rewarded();
    // Every banner made so far that still exists, oldest first.
    std::vector<std::shared_ptr<SandboxBanner>> banners() const;

private:
    bool initialized_ = false;
    std::string applicationId_;
    std::vector<std::weak_ptr<SandboxInterstitial>> interstitials_;
    std::vector<std::weak_ptr<SandboxBanner>> banners_;
    std::shared_ptr<SandboxRewardedVideo> rewarded_;
};

// --- video network -------------------------------------------------------------------------------

class SandboxVideoNetwork : public VideoNetwork {
public:
    // The placement name of the rewarded videos; the default placement has no name.
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    SandboxVideoNetwork();
    void initialize(const std::string& gameId) override;
    bool isReady(const std::optional<std::string>& placement) override;
    void show(const std::optional<std::string>& placement, ResultHandler onResult) override;

    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    // Without the journal line; false for a placement the network does not have.
    bool peekReady(const std::optional<std::string>& placement) const;
    // "ready": available now and filling later; "empty": not available, nothing to fill.
    // False for a placement the network does not have.
    bool makeReady(const std::optional<std::string>& placement);
    bool makeEmpty(const std::optional<std::string>& placement);

private:
    struct Placement {
        Sandbox::Fill fill;
        std::string journalName;   // in "ready?:video:NAME"
        std::string shownLabel;    // in the shown journal
        bool ready = false;
        bool loading = false;
        uint64_t generation = 0;
    };
    Placement* find(const std::optional<std::string>& placement);
    const Placement* find(const std::optional<std::string>& placement) const;
    void cache(const std::string& key);

    std::map<std::string, Placement> placements_;   // "" is the default placement
    bool initialized_ = false;
    std::string gameId_;
};

// --- second, third and fourth interstitial networks ---------------------------------------------------

class SandboxSecondInterstitial : public SecondInterstitial, public std::enable_shared_from_this<SandboxSecondInterstitial> {
public:
    explicit SandboxSecondInterstitial(std::string placementId);
    void registerWith(SceneObject owner) override;
    void setCallbacks(SecondInterstitialCallbacks callbacks) override;
    void load() override;
    void show() override;
    void release() override;

    const std::string& placementId() const { return placementId_; }
    SceneObject owner() const { return owner_; }
    bool released() const { return released_; }
    bool isLoaded() const { return load_.loaded && load_.live() && !released_; }
    bool onScreen() const;
    void makeAvailable();
    void takeAway();
    // Its screen goes away without a close (activity destroyed).
    void tearDown();

private:
    void finishLoad(uint64_t generation);
    std::string placementId_;
    SceneObject owner_;
    SecondInterstitialCallbacks callbacks_;
    SandboxLoad load_;
    bool released_ = false;
    uint64_t screenId_ = 0;
};

class SandboxSecondNetwork : public SecondInterstitialNetwork {
public:
    std::shared_ptr<SecondInterstitial> createInterstitial(const std::string& placementId) override;
    // The newest interstitial not released, or null.
    std::shared_ptr<SandboxSecondInterstitial> newest() const;
    // The one on screen (top), or null.
    std::shared_ptr<SandboxSecondInterstitial> onScreen() const;
    size_t liveInterstitials() const;

private:
    std::vector<std::weak_ptr<SandboxSecondInterstitial>> interstitials_;
};

class SandboxThirdNetwork : public ThirdInterstitialNetwork {
public:
    void cacheInterstitial(const std::string& location) override;
    bool isCached(const std::string& location) const { return cached_.count(location) != 0; }

private:
    std::set<std::string> cached_;
};

class SandboxFourthNetwork : public FourthInterstitialNetwork {
public:
    void initialize() override;
    void preloadInterstitial(const std::optional<std::string>& zone) override;
    bool initialized() const { return initialized_; }
    // Zones with a preloaded interstitial ("" is the default zone).
    bool isPreloaded(const std::string& zone) const { return preloaded_.count(zone) != 0; }

private:
    bool initialized_ = false;
    std::set<std::string> preloaded_;
};

} // namespace ll::ads
