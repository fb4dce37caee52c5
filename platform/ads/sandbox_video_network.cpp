/*
 * Simulates a video network with two fixed placements that fetch their own ads, so clients only
 * ask isReady and call show. initialize starts a fetch for each placement through cache, and the
 * fetch sets ready from the sandbox's fill when its delay ends. show uses up ready, puts the video
 * on screen and, on exit, reports the result and calls cache again. Fetch and exit callbacks do
 * nothing once the sandbox's epoch has changed.
 */
#include "platform/ads/ad_journal.h"
#include "platform/ads/sandbox_networks.h"

namespace ll::ads {
namespace {

// Closing early counts as Skipped, so Finished is reported only for a video watched to the end.
// The return after the switch covers a value outside the listed cases.
ShowResult resultOf(ScreenExit exit) {
    switch (exit) {
        case ScreenExit::Finished: return ShowResult::Finished;
        case ScreenExit::Closed:
        case ScreenExit::Skipped: return ShowResult::Skipped;
        case ScreenExit::Failed:
        case ScreenExit::TornDown: return ShowResult::Failed;
    }
    return ShowResult::Failed;
}

} // namespace

// No placement is added or removed after this, so pointers returned by find stay valid and an
// unknown name stays unknown.
SandboxVideoNetwork::SandboxVideoNetwork() {
    placements_.emplace("", Placement{Sandbox::Fill::VideoDefault, "default", "video:default"});
    placements_.emplace(kRewardedPlacement, Placement{Sandbox::Fill::VideoRewarded, kRewardedPlacement, "rewarded:video"});
}

SandboxVideoNetwork::Placement* SandboxVideoNetwork::find(const std::optional<std::string>& placement) {
    auto it = placements_.find(placement.value_or(""));
    return it == placements_.end() ? nullptr : &it->second;
}

const SandboxVideoNetwork::Placement* SandboxVideoNetwork::find(const std::optional<std::string>& placement) const {
    auto it = placements_.find(placement.value_or(""));
    return it == placements_.end() ? nullptr : &it->second;
}

void SandboxVideoNetwork::initialize(const std::string& gameId) {
    AdJournal::record(AdJournalKind::Requests, "init:video");
    // Without a game identifier the network never starts caching.
    if (gameId.empty()) return;
    gameId_ = gameId;
    initialized_ = true;
    // Calling initialize again starts nothing for a placement that is ready or loading, since
    // cache skips those.
    for (auto& [key, p] : placements_) cache(key);
}

// The network fetches an ad for the placement by itself once initialised.
void SandboxVideoNetwork::cache(const std::string& key) {
    auto it = placements_.find(key);
    if (it == placements_.end()) return;
    Placement& p = it->second;
    if (!initialized_ || p.ready || p.loading) return;
    p.loading = true;
    const uint64_t generation = ++p.generation;
    Sandbox& sandbox = Sandbox::instance();
    const uint64_t epoch = sandbox.epoch();
    sandbox.later(sandbox.timing().loadDelaySeconds, [this, key, generation, epoch] {
        if (Sandbox::instance().epoch() != epoch) return;
        Placement* q = find(key);
        // makeReady raises the generation, so a fetch it has overtaken ends here and can't
        // overwrite ready.
        if (!q || q->generation != generation) return;
        q->loading = false;
        // Without fill the placement stays empty, and no retry is queued here.
        q->ready = Sandbox::instance().fills(q->fill);
    });
}

bool SandboxVideoNetwork::isReady(const std::optional<std::string>& placement) {
    const Placement* p = find(placement);
    // An unknown placement is journaled too, under the name the caller gave, and then answers
    // false.
    AdJournal::record(AdJournalKind::Requests, "ready?:video:" + (p ? p->journalName : placement.value_or("default")));
    return p && p->ready;
}

bool SandboxVideoNetwork::peekReady(const std::optional<std::string>& placement) const {
    const Placement* p = find(placement);
    return p && p->ready;
}

void SandboxVideoNetwork::show(const std::optional<std::string>& placement, ResultHandler onResult) {
    Placement* p = find(placement);
    Sandbox& sandbox = Sandbox::instance();
    if (!p || !p->ready) {
        // Nothing to play: the handler hears "failed", from the pump as always.
        if (onResult) sandbox.later(0.0, [onResult] { onResult(ShowResult::Failed); });
        return;
    }
    // isReady turns false as soon as the video starts, and the next fetch waits for the exit.
    p->ready = false;
    AdJournal::record(AdJournalKind::Shown, p->shownLabel);
    const std::string key = placement.value_or("");
    const uint64_t epoch = sandbox.epoch();
    FullScreenAd ad;
    ad.label = p->shownLabel;
    ad.kind = FullScreenAd::Kind::Video;
    ad.rewarded = key == kRewardedPlacement;
    ad.seconds = sandbox.timing().videoSeconds;
    ad.onExit = [this, key, epoch, onResult](ScreenExit exit) {
        if (Sandbox::instance().epoch() != epoch) return;
        // The handler runs before the next fetch is queued, so asking isReady from it gives false
        // unless makeReady has stepped in.
        if (onResult) onResult(resultOf(exit));
        // The next ad for this placement is fetched once this one is over.
        cache(key);
    };
    sandbox.putOnScreen(std::move(ad));
}

// Turns fill on as well, so later fetches for this placement succeed. It doesn't need initialize
// to have run.
bool SandboxVideoNetwork::makeReady(const std::optional<std::string>& placement) {
    Placement* p = find(placement);
    if (!p) return false;
    Sandbox::instance().setFill(p->fill, true);
    ++p->generation;
    p->loading = false;
    p->ready = true;
    return true;
}

// The generation is left alone: a pending fetch still ends normally, but it reads the fill at that
// moment and finds it switched off.
bool SandboxVideoNetwork::makeEmpty(const std::optional<std::string>& placement) {
    Placement* p = find(placement);
    if (!p) return false;
    Sandbox::instance().setFill(p->fill, false);
    p->ready = false;
    return true;
}

} // namespace ll::ads
