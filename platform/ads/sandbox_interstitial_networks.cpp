// The sandbox's second, third and fourth interstitial networks.
#include "platform/ads/ad_journal.h"
#include "platform/ads/sandbox_networks.h"

namespace ll::ads {
namespace {
void request(std::string entry) { AdJournal::record(AdJournalKind::Requests, std::move(entry)); }

// Callbacks may replace or release the ad; call a copy.
template <class Fn, class... Args>
void call(const Fn& fn, Args&&... args) {
    Fn copy = fn;
    // An unset callback is skipped, so a client may fill in only those it needs.
    if (copy) copy(std::forward<Args>(args)...);
}
} // namespace

// --- second network ------------------------------------------------------------------------------

SandboxSecondInterstitial::SandboxSecondInterstitial(std::string placementId) : placementId_(std::move(placementId)) {
    load_.epoch = Sandbox::instance().epoch();
}

void SandboxSecondInterstitial::registerWith(SceneObject owner) { owner_ = owner; }

// Replaces the whole set, so a callback left empty in the new one goes quiet. Loads and screens
// already under way report to the new set, because callbacks_ is read when the event happens.
void SandboxSecondInterstitial::setCallbacks(SecondInterstitialCallbacks callbacks) { callbacks_ = std::move(callbacks); }

void SandboxSecondInterstitial::load() {
    if (!load_.live() || released_) return;
    request("load:second");
    // A load asked for while the ad is on screen is journaled and then dropped without a callback.
    if (load_.loading || onScreen()) return;
    load_.loading = true;
    const uint64_t generation = ++load_.generation;
    Sandbox::instance().later(Sandbox::instance().timing().loadDelaySeconds,
                              [self = shared_from_this(), generation] { self->finishLoad(generation); });
}

// The placement is judged here and not in load(), so a bad identifier is also reported after the
// load delay. It comes before fill: an empty placement with fill off gives "Invalid placement
// identifier".
void SandboxSecondInterstitial::finishLoad(uint64_t generation) {
    if (!load_.live() || released_ || generation != load_.generation) return;
    load_.loading = false;
    if (placementId_.empty()) {
        call(callbacks_.didFail, std::string("Invalid placement identifier"));
        return;
    }
    if (!Sandbox::instance().fills(Sandbox::Fill::Second)) {
        call(callbacks_.didFail, std::string("No fill"));
        return;
    }
    load_.loaded = true;
    call(callbacks_.didLoad);
}

bool SandboxSecondInterstitial::onScreen() const { return screenId_ != 0 && Sandbox::instance().isOnScreen(screenId_); }

void SandboxSecondInterstitial::show() {
    if (!isLoaded() || onScreen()) return;
    load_.loaded = false;
    AdJournal::record(AdJournalKind::Shown, "interstitial:second");
    auto self = shared_from_this();
    FullScreenAd ad;
    ad.label = "interstitial:second";
    ad.kind = FullScreenAd::Kind::Interstitial;
    ad.seconds = Sandbox::instance().timing().interstitialSeconds;
    // The ad's opening is reported as an impression; this callback set has no separate event for
    // it.
    ad.onOpen = [self] {
        if (self->load_.live() && !self->released_) call(self->callbacks_.willLogImpression);
    };
    // Exactly one of the two callbacks is chosen: TornDown gives activityDestroyed, and every
    // other exit, a failure included, gives didClose.
    ad.onExit = [self](ScreenExit exit) {
        self->screenId_ = 0;
        if (!self->load_.live() || self->released_) return;
        if (exit == ScreenExit::TornDown)
            call(self->callbacks_.activityDestroyed);
        else
            call(self->callbacks_.didClose);
    };
    ad.onClick = [self] {
        if (self->load_.live() && !self->released_) call(self->callbacks_.didClick);
    };
    screenId_ = Sandbox::instance().putOnScreen(std::move(ad));
}

// Final, since nothing clears released_. The flag is set before the screen is removed, so an exit
// callback run by that removal finds it and stays silent. The new generation makes a pending load
// stale as well.
void SandboxSecondInterstitial::release() {
    if (!load_.live()) return;
    request("release:second");
    released_ = true;
    load_.loaded = false;
    load_.loading = false;
    ++load_.generation;
    if (onScreen()) Sandbox::instance().remove(screenId_);
    screenId_ = 0;
}

// Skips the placement and fill checks of finishLoad. didLoad is called only if the ad was not
// loaded yet.
void SandboxSecondInterstitial::makeAvailable() {
    if (!load_.live() || released_ || onScreen()) return;
    ++load_.generation;
    load_.loading = false;
    if (load_.loaded) return;
    load_.loaded = true;
    call(callbacks_.didLoad);
}

// A pending load is left running and can still make the ad available.
void SandboxSecondInterstitial::takeAway() { load_.loaded = false; }

// Does nothing off screen. Otherwise the exit callback from show receives TornDown and decides
// what the client hears.
void SandboxSecondInterstitial::tearDown() {
    if (onScreen()) Sandbox::instance().endNow(screenId_, ScreenExit::TornDown);
}

std::shared_ptr<SecondInterstitial> SandboxSecondNetwork::createInterstitial(const std::string& placementId) {
    auto ad = std::make_shared<SandboxSecondInterstitial>(placementId);
    std::erase_if(interstitials_, [](const auto& w) { return w.expired(); });
    interstitials_.push_back(ad);
    return ad;
}

// Unlike the banner network's newestInterstitial, this may return the ad that is on screen; only
// released ads are passed over.
std::shared_ptr<SandboxSecondInterstitial> SandboxSecondNetwork::newest() const {
    for (auto it = interstitials_.rbegin(); it != interstitials_.rend(); ++it)
        if (auto ad = it->lock(); ad && !ad->released()) return ad;
    return nullptr;
}

std::shared_ptr<SandboxSecondInterstitial> SandboxSecondNetwork::onScreen() const {
    for (auto it = interstitials_.rbegin(); it != interstitials_.rend(); ++it)
        if (auto ad = it->lock(); ad && ad->onScreen()) return ad;
    return nullptr;
}

// Counts ads that exist and are not released, loaded or not. Of three made, with one released and
// one already destroyed, it gives 1.
size_t SandboxSecondNetwork::liveInterstitials() const {
    size_t n = 0;
    for (const auto& w : interstitials_)
        if (auto ad = w.lock(); ad && !ad->released()) ++n;
    return n;
}

// --- third and fourth networks ----------------------------------------------------------------------

void SandboxThirdNetwork::cacheInterstitial(const std::string& location) {
    request("cache:third");
    Sandbox& sandbox = Sandbox::instance();
    // Taken at request time, so a result that arrives in a later epoch is dropped. There is no
    // fill check: within one epoch each request ends with its location cached, and repeating a
    // location changes nothing.
    const uint64_t epoch = sandbox.epoch();
    sandbox.later(sandbox.timing().loadDelaySeconds, [this, location, epoch] {
        if (Sandbox::instance().epoch() == epoch) cached_.insert(location);
    });
}

void SandboxFourthNetwork::initialize() {
    request("init:fourth");
    initialized_ = true;
}

void SandboxFourthNetwork::preloadInterstitial(const std::optional<std::string>& zone) {
    request("preload:fourth");
    // Preloading before initialisation does nothing.
    if (!initialized_) return;
    Sandbox& sandbox = Sandbox::instance();
    const uint64_t epoch = sandbox.epoch();
    // No zone and an empty zone share one key, the default zone, so isPreloaded("") answers for
    // both.
    const std::string key = zone.value_or("");
    sandbox.later(sandbox.timing().loadDelaySeconds, [this, key, epoch] {
        if (Sandbox::instance().epoch() == epoch) preloaded_.insert(key);
    });
}

} // namespace ll::ads
