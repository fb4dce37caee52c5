#pragma once
// Client of the banner network: banners, interstitials and its single rewarded-video object.
// Loading is asynchronous everywhere: a load returns at once and its outcome arrives later as the
// loaded or failed-to-load event, on the main thread.
#include <memory>
#include <string>

#include "platform/ads/ad_types.h"

namespace ll::ads {

// A banner: shows at its anchor once loaded, until hidden.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void hide() = 0;
    AdEvents events;
};

// A one-shot full-screen ad.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    // True once a loaded ad waits to be shown.
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    AdEvents events;
};

// The network's rewarded video: one object for the whole process, loaded again and again.
class RewardedVideoAd {
public:
    virtual ~RewardedVideoAd() = default;
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    // The five common events, plus started and rewarded (the video was watched to its end).
    AdEvents events;
    AdEvent<> started;
    AdEvent<> rewarded;
};

class BannerNetwork {
public:
    virtual ~BannerNetwork() = default;
    virtual void initialize(const std::string& applicationId) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, BannerSize size, AdAnchor anchor) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    // The same object on every call.
    virtual std::shared_ptr<RewardedVideoAd> rewardedVideo() = 0;
};

} // namespace ll::ads
