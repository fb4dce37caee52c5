#pragma once
// Client of the second interstitial network: one interstitial per object, for a fixed placement
// identifier, reporting through six callbacks set on the object.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/scene_object.h"

namespace ll::ads {

struct SecondInterstitialCallbacks {
    std::function<void()> didLoad;
    std::function<void(const std::string& error)> didFail;
    std::function<void()> willLogImpression;
    std::function<void()> didClick;
    std::function<void()> didClose;
    // The ad's screen went away without the ad being closed first.
    std::function<void()> activityDestroyed;
};

class SecondInterstitial {
public:
    virtual ~SecondInterstitial() = default;
    // Ties the ad to the scene object that owns it.
    virtual void registerWith(SceneObject owner) = 0;
    virtual void setCallbacks(SecondInterstitialCallbacks callbacks) = 0;
    virtual void load() = 0;
    virtual void show() = 0;
    // Gives the ad back to the network; it raises nothing afterwards.
    virtual void release() = 0;
};

class SecondInterstitialNetwork {
public:
    virtual ~SecondInterstitialNetwork() = default;
    virtual std::shared_ptr<SecondInterstitial> createInterstitial(const std::string& placementId) = 0;
};

} // namespace ll::ads
