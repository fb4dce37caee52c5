#pragma once
// Where the game reaches its five ad networks. Each role has a client interface; by default the
// local sandbox network serves it. A build for phones installs its real clients before the
// first scene loads.
#include <memory>

#include "platform/ads/banner_network.h"
#include "platform/ads/fourth_network.h"
#include "platform/ads/second_network.h"
#include "platform/ads/third_network.h"
#include "platform/ads/video_network.h"

namespace ll::ads {

struct AdNetworkClients {
    std::shared_ptr<BannerNetwork> banner;
    std::shared_ptr<VideoNetwork> video;
    std::shared_ptr<SecondInterstitialNetwork> second;
    std::shared_ptr<ThirdInterstitialNetwork> third;
    std::shared_ptr<FourthInterstitialNetwork> fourth;
};

class AdNetworks {
public:
    static BannerNetwork& banner();
    static VideoNetwork& video();
    static SecondInterstitialNetwork& second();
    static ThirdInterstitialNetwork& third();
    static FourthInterstitialNetwork& fourth();

    // Roles left empty are served by the sandbox. Installing an empty set puts the sandbox back.
    static void install(AdNetworkClients clients);
};

} // namespace ll::ads
