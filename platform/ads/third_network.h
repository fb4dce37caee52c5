#pragma once
// Client of the third interstitial network: interstitials cached for named locations.
#include <string>

namespace ll::ads {

class ThirdInterstitialNetwork {
public:
    // The network's predefined location of the game's home screen.
    static constexpr const char* kHomeScreenLocation = "Home Screen";

    virtual ~ThirdInterstitialNetwork() = default;
    virtual void cacheInterstitial(const std::string& location) = 0;
};

} // namespace ll::ads
