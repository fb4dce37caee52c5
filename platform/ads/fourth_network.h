#pragma once
// Client of the fourth interstitial network: interstitials preloaded per zone.
#include <optional>
#include <string>

namespace ll::ads {

class FourthInterstitialNetwork {
public:
    virtual ~FourthInterstitialNetwork() = default;
    virtual void initialize() = 0;
    // None: the network's default zone.
    virtual void preloadInterstitial(const std::optional<std::string>& zone) = 0;
};

} // namespace ll::ads
