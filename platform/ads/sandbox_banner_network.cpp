/*
 * Simulates the banner network's ads: banners, interstitials and one shared rewarded video. A load
 * is journaled and queued on the Sandbox singleton; when it runs, finishLoad asks the network for
 * a refusal and the sandbox for fill, then raises loaded or failedToLoad. Showing a full-screen ad
 * uses up its loaded flag and hands the sandbox callbacks that report opening, click and close.
 * Each ad keeps the epoch it was made in and raises nothing once the sandbox has moved on. Ads
 * refer to the network weakly, and it refers to banners and interstitials weakly, so neither keeps
 * the other alive.
 */
#include "platform/ads/ad_journal.h"
#include "platform/ads/sandbox_networks.h"

namespace ll::ads {
namespace {

void request(std::string entry) { AdJournal::record(AdJournalKind::Requests, std::move(entry)); }
void shown(std::string entry) { AdJournal::record(AdJournalKind::Shown, std::move(entry)); }

// Why a load of this kind fails now, or "" when it fills.
std::string loadOutcome(const std::weak_ptr<SandboxBannerNetwork>& network, const std::string& adUnitId, Sandbox::Fill fill) {
    // The queued load keeps the ad alive but not the network, so the network may have gone by now.
    // Refusal is asked before fill: an empty ad unit with fill off reports "Invalid ad unit
    // identifier", not "No fill".
    auto n = network.lock();
    if (!n) return "The ad network is gone";
    const std::string refused = n->refusal(adUnitId);
    if (!refused.empty()) return refused;
    if (!Sandbox::instance().fills(fill)) return "No fill";
    return "";
}

// Keeps the remaining entries in creation order, which the newest-first searches below depend on.
template <class T>
void prune(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}

} // namespace

// The epoch is stamped in the ad's constructor and not refreshed by a load, so an ad made in epoch
// 3 is dead while the sandbox reports 4.
bool SandboxLoad::live() const { return epoch == Sandbox::instance().epoch(); }

// --- banner -----------------------------------------------------------------------------------------

SandboxBanner::SandboxBanner(std::weak_ptr<SandboxBannerNetwork> network, std::string adUnitId, BannerSize size, AdAnchor anchor)
    : network_(std::move(network)), adUnitId_(std::move(adUnitId)), size_(size), anchor_(anchor) {
    load_.epoch = Sandbox::instance().epoch();
}

std::string SandboxBanner::label() const { return bannerSizeName(size_) + "@" + std::string(anchorName(anchor_)); }

void SandboxBanner::loadAd(const AdRequest&) {
    if (!load_.live()) return;
    // Journaled before the loading check, so a call that joins a running load still leaves its
    // line; a call in a dead epoch leaves none.
    request("banner:" + label());
    if (load_.loading) return;
    load_.loading = true;
    // The queued callback carries this number, and finishLoad drops it when it no longer matches.
    // Its shared pointer also keeps the banner alive until the callback is gone.
    const uint64_t generation = ++load_.generation;
    Sandbox::instance().later(Sandbox::instance().timing().loadDelaySeconds,
                              [self = shared_from_this(), generation] { self->finishLoad(generation); });
}

void SandboxBanner::finishLoad(uint64_t generation) {
    if (!load_.live() || generation != load_.generation) return;
    // Cleared before an event goes out, so a handler that calls loadAd starts a fresh load instead
    // of joining the finished one.
    load_.loading = false;
    const std::string failure = loadOutcome(network_, adUnitId_, Sandbox::Fill::Banner);
    if (!failure.empty()) {
        events.failedToLoad.raise(failure);
        return;
    }
    load_.loaded = true;
    // A banner hidden while it loaded stays hidden.
    if (!hidden_ && !visible_) {
        // Reached on the first successful load only. Reloading a visible banner raises loaded
        // again but doesn't announce or journal it a second time.
        visible_ = true;
        Sandbox::instance().bannerBecameVisible(shared_from_this());
        shown("banner:" + label());
    }
    events.loaded.raise();
}

// Nothing sets hidden_ back, so hiding is final: later loads still raise loaded but don't show the
// banner. A load under way is not cancelled.
void SandboxBanner::hide() {
    if (!load_.live()) return;
    request("hide:banner");
    hidden_ = true;
    if (visible_) {
        visible_ = false;
        Sandbox::instance().bannerHidden(this);
    }
}

// The first two events are raised within this call and closed is queued. The epoch is checked
// again then, but visibility isn't, so closed still arrives if a handler hides the banner in
// between.
void SandboxBanner::tap() {
    if (!load_.live() || !visible_) return;
    events.opening.raise();
    events.leftApplication.raise();
    // The player comes back to the game on the next frame.
    Sandbox::instance().later(0.0, [self = shared_from_this()] {
        if (self->load_.live()) self->events.closed.raise();
    });
}

// --- interstitial ------------------------------------------------------------------------------------

SandboxInterstitial::SandboxInterstitial(std::weak_ptr<SandboxBannerNetwork> network, std::string adUnitId)
    : network_(std::move(network)), adUnitId_(std::move(adUnitId)) {
    load_.epoch = Sandbox::instance().epoch();
}

void SandboxInterstitial::loadAd(const AdRequest&) {
    if (!load_.live()) return;
    request("load:interstitial");
    // While the ad is on screen a load is journaled and then ignored, with no event to follow. A
    // loaded ad that is off screen may load again.
    if (load_.loading || onScreen()) return;
    load_.loading = true;
    const uint64_t generation = ++load_.generation;
    Sandbox::instance().later(Sandbox::instance().timing().loadDelaySeconds,
                              [self = shared_from_this(), generation] { self->finishLoad(generation); });
}

// The generation check drops a load that makeAvailable has overtaken: with load 1 queued,
// makeAvailable moves the count to 2, and the callback holding 1 returns without an event.
void SandboxInterstitial::finishLoad(uint64_t generation) {
    if (!load_.live() || generation != load_.generation) return;
    load_.loading = false;
    const std::string failure = loadOutcome(network_, adUnitId_, Sandbox::Fill::Interstitial);
    if (!failure.empty()) {
        events.failedToLoad.raise(failure);
        return;
    }
    load_.loaded = true;
    events.loaded.raise();
}

bool SandboxInterstitial::isLoaded() const { return load_.live() && load_.loaded; }

// A screenId_ of 0 means no screen was put up or its exit has been handled; any other id still has
// to be confirmed by the sandbox.
bool SandboxInterstitial::onScreen() const { return screenId_ != 0 && Sandbox::instance().isOnScreen(screenId_); }

void SandboxInterstitial::show() {
    if (!isLoaded() || onScreen()) return;
    // One load pays for one showing, so the next show needs another load or makeAvailable.
    load_.loaded = false;
    shown("interstitial:banner");
    std::weak_ptr<SandboxInterstitial> weak = weak_from_this();
    FullScreenAd ad;
    ad.label = "interstitial:banner";
    ad.kind = FullScreenAd::Kind::Interstitial;
    ad.seconds = Sandbox::instance().timing().interstitialSeconds;
    // The screen holds the ad while it is up, so a replaced interstitial still reports itself.
    auto self = shared_from_this();
    ad.onOpen = [self] { if (self->load_.live()) self->events.opening.raise(); };
    ad.onExit = [self](ScreenExit) {
        // Reset before closed is raised, and in a dead epoch too, so a handler finds onScreen()
        // false and can load again at once.
        self->screenId_ = 0;
        if (self->load_.live()) self->events.closed.raise();
    };
    ad.onClick = [weak] {
        if (auto s = weak.lock(); s && s->load_.live()) s->events.leftApplication.raise();
    };
    screenId_ = Sandbox::instance().putOnScreen(std::move(ad));
}

// Fills the ad by hand, asking neither for refusal nor for fill. An ad already loaded raises no
// second event, though its pending load is still dropped.
void SandboxInterstitial::makeAvailable() {
    if (!load_.live() || onScreen()) return;
    ++load_.generation;   // a pending load is overtaken
    load_.loading = false;
    if (load_.loaded) return;
    load_.loaded = true;
    events.loaded.raise();
}

// Raises no event and leaves a pending load running, which can fill the ad again.
void SandboxInterstitial::takeAway() {
    load_.loaded = false;
}

void SandboxInterstitial::raiseOpening() {
    if (!load_.live()) return;
    if (onScreen()) Sandbox::instance().markOpened(screenId_);
    events.opening.raise();
}

// With a screen up, closed is left to the exit callback set in show; raising it here as well would
// report one close twice. Without a screen the event is raised directly.
void SandboxInterstitial::raiseClosed() {
    if (!load_.live()) return;
    if (onScreen() && Sandbox::instance().endNow(screenId_, ScreenExit::Closed)) return;
    events.closed.raise();
}

// --- rewarded video -------------------------------------------------------------------------------------

SandboxRewardedVideo::SandboxRewardedVideo(std::weak_ptr<SandboxBannerNetwork> network) : network_(std::move(network)) {
    load_.epoch = Sandbox::instance().epoch();
}

void SandboxRewardedVideo::loadAd(const AdRequest&, const std::string& adUnitId) {
    if (!load_.live()) return;
    request("load:rewarded");
    // Set even when the call joins a running load, and read only when that load ends: ask for "a",
    // then "b" within the delay, and the single outcome is judged on "b".
    adUnitId_ = adUnitId;
    // Requests made while one is under way join it: one outcome, one event.
    if (load_.loading) return;
    // Unlike the interstitial, a load may start while the video is on screen, so the next one can
    // be ready when this one closes.
    load_.loading = true;
    const uint64_t generation = ++load_.generation;
    Sandbox::instance().later(Sandbox::instance().timing().loadDelaySeconds,
                              [self = shared_from_this(), generation] { self->finishLoad(generation); });
}

void SandboxRewardedVideo::finishLoad(uint64_t generation) {
    if (!load_.live() || generation != load_.generation) return;
    load_.loading = false;
    const std::string failure = loadOutcome(network_, adUnitId_, Sandbox::Fill::Rewarded);
    if (!failure.empty()) {
        events.failedToLoad.raise(failure);
        return;
    }
    load_.loaded = true;
    events.loaded.raise();
}

bool SandboxRewardedVideo::isLoaded() const { return load_.live() && load_.loaded; }

bool SandboxRewardedVideo::onScreen() const { return screenId_ != 0 && Sandbox::instance().isOnScreen(screenId_); }

void SandboxRewardedVideo::show() {
    // A video can be loaded while the previous one is still playing, so both checks are needed;
    // otherwise the new screen's id would overwrite the one in use.
    if (!isLoaded() || onScreen()) return;
    load_.loaded = false;
    shown("rewarded:banner");
    auto self = shared_from_this();
    FullScreenAd ad;
    ad.label = "rewarded:banner";
    ad.kind = FullScreenAd::Kind::Video;
    ad.rewarded = true;
    ad.seconds = Sandbox::instance().timing().videoSeconds;
    ad.onOpen = [self] {
        if (!self->load_.live()) return;
        self->events.opening.raise();
        self->started.raise();
    };
    // Only Finished pays out. A video that is closed, skipped or torn down raises closed alone.
    ad.onExit = [self](ScreenExit exit) {
        self->screenId_ = 0;
        if (!self->load_.live()) return;
        // Watched to the end: the reward comes before the close.
        if (exit == ScreenExit::Finished) self->rewarded.raise();
        self->events.closed.raise();
    };
    ad.onClick = [self] { if (self->load_.live()) self->events.leftApplication.raise(); };
    screenId_ = Sandbox::instance().putOnScreen(std::move(ad));
}

void SandboxRewardedVideo::makeAvailable() {
    if (!load_.live() || onScreen()) return;
    ++load_.generation;
    load_.loading = false;
    if (load_.loaded) return;
    load_.loaded = true;
    events.loaded.raise();
}

void SandboxRewardedVideo::takeAway() {
    load_.loaded = false;
}

// Raises the reward alone: it needs no loaded or visible video and doesn't end one that is
// playing.
void SandboxRewardedVideo::raiseRewarded() {
    if (load_.live()) rewarded.raise();
}

// Ends the screen as Closed, not Finished, so the exit callback gives no reward. A scenario that
// wants one calls raiseRewarded first.
void SandboxRewardedVideo::raiseClosed() {
    if (!load_.live()) return;
    if (onScreen() && Sandbox::instance().endNow(screenId_, ScreenExit::Closed)) return;
    events.closed.raise();
}

// --- the network ------------------------------------------------------------------------------------------

void SandboxBannerNetwork::initialize(const std::string& applicationId) {
    // An empty identifier is stored without complaint and shows up later through refusal(). A
    // second call with a real one lets loads through again.
    request("init:banner");
    initialized_ = true;
    applicationId_ = applicationId;
}

std::string SandboxBannerNetwork::refusal(const std::string& adUnitId) const {
    // Loads before initialisation are accepted (the network starts itself on its first load); an
    // initialisation without an application identifier breaks every load after it.
    if (initialized_ && applicationId_.empty()) return "Missing application identifier";
    // Asked when a load ends, not when the ad is created, so createInterstitial("") succeeds and
    // the error arrives through failedToLoad.
    if (adUnitId.empty()) return "Invalid ad unit identifier";
    return "";
}

std::shared_ptr<BannerView> SandboxBannerNetwork::createBanner(const std::string& adUnitId, BannerSize size, AdAnchor anchor) {
    // The network must itself be owned by a shared_ptr. Otherwise weak_from_this() is empty and
    // the banner's loads fail with "The ad network is gone".
    auto banner = std::make_shared<SandboxBanner>(weak_from_this(), adUnitId, size, anchor);
    prune(banners_);
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> SandboxBannerNetwork::createInterstitial(const std::string& adUnitId) {
    auto ad = std::make_shared<SandboxInterstitial>(weak_from_this(), adUnitId);
    prune(interstitials_);
    interstitials_.push_back(ad);
    return ad;
}

std::shared_ptr<RewardedVideoAd> SandboxBannerNetwork::rewardedVideo() { return rewarded(); }

std::shared_ptr<SandboxRewardedVideo> SandboxBannerNetwork::rewarded() {
    // Made on first use and then shared by all callers. The strong pointer forms no cycle, because
    // the video holds the network weakly.
    if (!rewarded_) rewarded_ = std::make_shared<SandboxRewardedVideo>(weak_from_this());
    return rewarded_;
}

// New ads are appended, so walking backwards meets the newest first. With A made before B and B on
// screen, the answer is A.
std::shared_ptr<SandboxInterstitial> SandboxBannerNetwork::newestInterstitial() const {
    for (auto it = interstitials_.rbegin(); it != interstitials_.rend(); ++it)
        if (auto ad = it->lock(); ad && !ad->onScreen()) return ad;
    return nullptr;
}

// With A, B and C made in that order and only A on screen, this returns A; with none on screen it
// returns C.
std::shared_ptr<SandboxInterstitial> SandboxBannerNetwork::currentInterstitial() const {
    std::shared_ptr<SandboxInterstitial> newest;
    for (auto it = interstitials_.rbegin(); it != interstitials_.rend(); ++it) {
        auto ad = it->lock();
        if (!ad) continue;
        if (ad->onScreen()) return ad;
        if (!newest) newest = ad;
    }
    return newest;
}

// The result holds strong pointers, so the banners in it stay alive as long as the caller keeps
// it.
std::vector<std::shared_ptr<SandboxBanner>> SandboxBannerNetwork::banners() const {
    std::vector<std::shared_ptr<SandboxBanner>> out;
    for (const auto& w : banners_)
        if (auto b = w.lock()) out.push_back(b);
    return out;
}

} // namespace ll::ads
