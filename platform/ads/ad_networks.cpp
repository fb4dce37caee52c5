/*
 * Resolves each network role on every call, taking the installed client if there is one and the
 * sandbox's network otherwise.
 */
#include "platform/ads/ad_networks.h"

#include "platform/ads/sandbox.h"
#include "platform/ads/sandbox_networks.h"

namespace ll::ads {
namespace {
AdNetworkClients& installed() {
    static AdNetworkClients c;
    return c;
}
} // namespace

BannerNetwork& AdNetworks::banner() {
    if (auto& c = installed().banner) return *c;
    // Sandbox::reset replaces this object, so callers should ask again for each use and not keep
    // the reference.
    return *Sandbox::instance().bannerNetwork();
}

VideoNetwork& AdNetworks::video() {
    if (auto& c = installed().video) return *c;
    return *Sandbox::instance().videoNetwork();
}

SecondInterstitialNetwork& AdNetworks::second() {
    if (auto& c = installed().second) return *c;
    return *Sandbox::instance().secondNetwork();
}

ThirdInterstitialNetwork& AdNetworks::third() {
    if (auto& c = installed().third) return *c;
    return *Sandbox::instance().thirdNetwork();
}

FourthInterstitialNetwork& AdNetworks::fourth() {
    if (auto& c = installed().fourth) return *c;
    return *Sandbox::instance().fourthNetwork();
}

// The whole set is replaced, so a role left null here loses the client an earlier install gave it.
void AdNetworks::install(AdNetworkClients clients) { installed() = std::move(clients); }

} // namespace ll::ads
