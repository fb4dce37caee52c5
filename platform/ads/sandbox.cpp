/*
 * Stands in for real ad networks by holding delayed work and full-screen ads until pump, which
 * runs after each frame, finds them due. Timed endings and the close button both go through
 * endNow, which opens an ad before it ends it. Callbacks may call back into the sandbox, so they
 * are copied or moved out of the lists before they run, and ads are looked up again by id
 * afterwards. The fill flags in force are kept apart from those read from the settings, so leaving
 * headless mode can bring the latter back.
 */
#include "platform/ads/sandbox.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/ad_settings.h"
#include "platform/ads/sandbox_networks.h"
#include "platform/host/log.h"
#include "platform/time/frame_loop.h"
#include "platform/time/time.h"

namespace ll::ads {

const char* Sandbox::fillName(Fill fill) {
    switch (fill) {
        case Fill::Banner: return "banner";
        case Fill::Interstitial: return "interstitial";
        case Fill::Rewarded: return "rewarded";
        case Fill::VideoDefault: return "videoDefault";
        case Fill::VideoRewarded: return "videoRewarded";
        case Fill::Second: return "second";
    }
    return "?";
}

Sandbox& Sandbox::instance() {
    static Sandbox s;
    return s;
}

Sandbox::Sandbox() {
    std::fill(std::begin(fill_), std::end(fill_), true);
    std::fill(std::begin(settingsFill_), std::end(settingsFill_), true);
    makeNetworks();
    loadSettings();
    // The callback calls instance(), which must not be entered again while this constructor runs,
    // so it may fire only after construction.
    FrameLoop::setAfterFrame("ads", [] { Sandbox::instance().pump(); });
}

void Sandbox::makeNetworks() {
    banner_ = std::make_shared<SandboxBannerNetwork>();
    video_ = std::make_shared<SandboxVideoNetwork>();
    second_ = std::make_shared<SandboxSecondNetwork>();
    third_ = std::make_shared<SandboxThirdNetwork>();
    fourth_ = std::make_shared<SandboxFourthNetwork>();
}

void Sandbox::loadSettings() {
    const AdSettingsDocument file = readAdSettings();
    // Starts from the built-in defaults, not from windowed_, so on a reload a removed or bad key
    // goes back to 1, 5 or 6 seconds and does not keep its last value.
    Timing t;
    std::fill(std::begin(settingsFill_), std::end(settingsFill_), true);
    auto complain = [&](const std::string& key, const std::string& what) {
        Log::error(file.path + ": sandbox." + key + " " + what + "; the sandbox uses its default");
    };
    if (file.doc.contains("sandbox")) {
        const auto& s = file.doc["sandbox"];
        if (!s.is_object()) {
            Log::error(file.path + ": \"sandbox\" must be an object; the sandbox uses its defaults");
        } else {
            auto seconds = [&](const char* key, double& out, bool negativeAllowed) {
                if (!s.contains(key)) return;
                const auto& v = s[key];
                if (!v.is_number() || !std::isfinite(v.get<double>()) || (!negativeAllowed && v.get<double>() < 0.0))
                    complain(key, negativeAllowed ? "must be a number of seconds" : "must be a number of seconds, 0 or more");
                else
                    out = v.get<double>();
            };
            seconds("loadDelaySeconds", t.loadDelaySeconds, false);
            // Negative is allowed only here, because due() reads it as "stays until closed".
            seconds("interstitialSeconds", t.interstitialSeconds, true);
            seconds("videoSeconds", t.videoSeconds, false);
            if (s.contains("fill")) {
                const auto& f = s["fill"];
                if (!f.is_object()) {
                    complain("fill", "must be an object of true/false per kind of ad");
                } else {
                    for (auto it = f.begin(); it != f.end(); ++it) {
                        int kind = -1;
                        // Finds the flag's index by name: "rewarded" matches k = 2. A new kind
                        // needs both a name in fillName and a higher kFillKinds, or its key is
                        // rejected here.
                        for (int k = 0; k < kFillKinds; ++k)
                            if (it.key() == fillName(static_cast<Fill>(k))) kind = k;
                        if (kind < 0) {
                            complain("fill." + it.key(), "is not a kind of ad (banner, interstitial, rewarded, videoDefault, videoRewarded, second)");
                        } else if (!it.value().is_boolean()) {
                            complain("fill." + it.key(), "must be true or false");
                        } else {
                            settingsFill_[kind] = it.value().get<bool>();
                        }
                    }
                }
            }
            for (auto it = s.begin(); it != s.end(); ++it) {
                const std::string& k = it.key();
                if (k != "loadDelaySeconds" && k != "interstitialSeconds" && k != "videoSeconds" && k != "fill" && k != "comment")
                    Log::error(file.path + ": sandbox." + k + " is not a sandbox setting; it is ignored");
            }
        }
    }
    windowed_ = t;
    // In a headless run the loaded flags only wait in settingsFill_ until setHeadless(false)
    // copies them. Otherwise they overwrite whatever setFill has set.
    if (!headless_) std::copy(std::begin(settingsFill_), std::end(settingsFill_), std::begin(fill_));
}

// Both branches overwrite all fill flags, so setFill calls must come after this one to last.
void Sandbox::setHeadless(bool headless) {
    headless_ = headless;
    if (headless)
        std::fill(std::begin(fill_), std::end(fill_), true);
    else
        std::copy(std::begin(settingsFill_), std::end(settingsFill_), std::begin(fill_));
}

Sandbox::Timing Sandbox::timing() const {
    if (headless_) return Timing{0.0, 0.0, 0.0};
    return windowed_;
}

void Sandbox::later(double seconds, std::function<void()> fn) {
    // Work asked for on frame 10 at 2.0 s with a delay of 1.0 s runs in the first pump that is
    // past frame 10 and at 3.0 s or later. A negative delay counts as 0.
    pending_.push_back(Pending{Time::frameCount(), Time::unscaledTime() + std::max(0.0, seconds), std::move(fn)});
}

bool Sandbox::due(const OnScreen& s) const {
    if (s.ad.seconds < 0.0) return false;
    // The strict frame test keeps an ad of 0 seconds up until the next frame. The tolerance stops
    // a rounding error in the sum from holding an ad one frame too long.
    return Time::frameCount() > s.shownFrame && Time::unscaledTime() + 1e-9 >= s.shownAt + s.ad.seconds;
}

// The video result is read when the time runs out, not when the video goes up, so setVideoResult
// also affects a video already on screen.
ScreenExit Sandbox::timedExit(const OnScreen& s) const {
    if (s.ad.kind == FullScreenAd::Kind::Interstitial) return ScreenExit::Closed;
    switch (videoResult_) {
        case ShowResult::Finished: return ScreenExit::Finished;
        case ShowResult::Skipped: return ScreenExit::Skipped;
        case ShowResult::Failed: return ScreenExit::Failed;
    }
    return ScreenExit::Finished;
}

void Sandbox::pump() {
    const int64_t frame = Time::frameCount();
    const double now = Time::unscaledTime() + 1e-9;
    // Loads: take out what is due first, so that work they ask for waits for a later frame.
    std::vector<std::function<void()>> run;
    // Running a callback inside this loop would not work: it may call later(), whose push_back can
    // invalidate the iterator. Erasing in place keeps the remaining work in the order it was asked
    // for.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (frame > it->afterFrame && now >= it->dueAt) {
            run.push_back(std::move(it->fn));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // The callbacks in run are out of reach of reset's pending_.clear(), so the epoch is compared
    // before each one and a change drops the rest.
    const uint64_t epoch = epoch_;
    for (auto& fn : run) {
        if (epoch_ != epoch) return;   // a handler reset the sandbox
        fn();
    }

    // Full-screen ads: open those put up since the last pump, then end those whose time is over.
    std::vector<uint64_t> ids;
    // Handlers may add or remove ads, which would leave pointers into screen_ dangling, so the
    // loops walk ids and look each one up again. Ads put up by the loads above are included; those
    // put up by the handlers below wait for the next pump.
    for (const auto& s : screen_) ids.push_back(s.id);
    for (uint64_t id : ids) {
        OnScreen* s = find(id);
        if (!s || s->opened) continue;
        s->opened = true;
        // Copied because the handler may take its own ad off screen, which would destroy the
        // function while it runs.
        auto onOpen = s->ad.onOpen;
        if (onOpen) onOpen();
    }
    for (uint64_t id : ids) {
        OnScreen* s = find(id);
        if (!s || !due(*s)) continue;
        endNow(id, timedExit(*s));
    }
}

Sandbox::OnScreen* Sandbox::find(uint64_t id) {
    for (auto& s : screen_)
        if (s.id == id) return &s;
    return nullptr;
}

uint64_t Sandbox::putOnScreen(FullScreenAd ad) {
    // Ids start at 1 and reset does not restart them, so an id kept from before a reset cannot
    // match a newer ad.
    const uint64_t id = ++nextScreenId_;
    screen_.push_back(OnScreen{id, std::move(ad), Time::frameCount(), Time::unscaledTime()});
    return id;
}

bool Sandbox::isOnScreen(uint64_t id) const {
    for (const auto& s : screen_)
        if (s.id == id) return true;
    return false;
}

void Sandbox::markOpened(uint64_t id) {
    if (OnScreen* s = find(id)) s->opened = true;
}

bool Sandbox::endNow(uint64_t id, ScreenExit exit) {
    OnScreen* s = find(id);
    if (!s) return false;
    // Every ad that leaves the screen has opened first, even when closed before the next pump.
    if (!s->opened) {
        // Set before the call, so that a handler ending its own ad does not cause a second
        // opening.
        s->opened = true;
        auto onOpen = s->ad.onOpen;
        if (onOpen) onOpen();
        // The handler may have changed screen_, so the old pointer is no longer usable. If the ad
        // has gone meanwhile, there is no exit left to raise here.
        s = find(id);
        if (!s) return true;
    }
    // The ad leaves the stack before its handler runs. Inside onExit, isOnScreen is already false,
    // a nested endNow for this id returns false, and a new ad can be put up.
    auto onExit = std::move(s->ad.onExit);
    remove(id);
    if (onExit) onExit(exit);
    return true;
}

void Sandbox::remove(uint64_t id) {
    screen_.erase(std::remove_if(screen_.begin(), screen_.end(), [id](const OnScreen& s) { return s.id == id; }), screen_.end());
}

std::vector<FullScreenOnScreen> Sandbox::fullScreenAds() const {
    std::vector<FullScreenOnScreen> out;
    for (const auto& s : screen_) {
        FullScreenOnScreen o;
        o.id = s.id;
        o.label = s.ad.label;
        o.kind = s.ad.kind;
        o.rewarded = s.ad.rewarded;
        o.closeButton = true;
        // A 6 second video shown at 12.0 has 3.5 left at 14.5. Interstitials report no countdown,
        // even when they close by themselves.
        o.secondsLeft = s.ad.kind == FullScreenAd::Kind::Video && s.ad.seconds >= 0.0
                            ? std::max(0.0, s.shownAt + s.ad.seconds - Time::unscaledTime())
                            : -1.0;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<BannerOnScreen> Sandbox::visibleBanners() const {
    std::vector<BannerOnScreen> out;
    for (const auto& b : banners_) out.push_back(BannerOnScreen{b->size(), b->anchor(), b->adUnitId()});
    return out;
}

void Sandbox::bannerBecameVisible(std::shared_ptr<SandboxBanner> banner) {
    // A banner already listed keeps its place, so the indexes that tapBanner takes do not shift.
    if (std::find(banners_.begin(), banners_.end(), banner) == banners_.end()) banners_.push_back(std::move(banner));
}

void Sandbox::bannerHidden(const SandboxBanner* banner) {
    banners_.erase(std::remove_if(banners_.begin(), banners_.end(), [banner](const auto& b) { return b.get() == banner; }), banners_.end());
}

bool Sandbox::pressClose() {
    if (screen_.empty()) return false;
    const OnScreen& top = screen_.back();
    // A video closed before its end is skipped; after its end it has already gone.
    const ScreenExit exit = top.ad.kind == FullScreenAd::Kind::Video ? ScreenExit::Skipped : ScreenExit::Closed;
    return endNow(top.id, exit);
}

bool Sandbox::pressAd() {
    if (screen_.empty()) return false;
    // Copied, since the click may end this ad. An ad without a click handler still counts as
    // pressed.
    auto onClick = screen_.back().ad.onClick;
    if (onClick) onClick();
    return true;
}

bool Sandbox::tapBanner(size_t index) {
    if (index >= banners_.size()) return false;
    // This shared pointer keeps the banner alive if the tap leads to its removal from banners_.
    auto banner = banners_[index];
    banner->tap();
    return true;
}

void Sandbox::reset() {
    // Pending work and ads on screen are dropped without running their callbacks. Headless mode,
    // windowed timing and the flags from the settings survive, but the flags in force all become
    // true, even in a windowed run, until setHeadless(false) or a windowed loadSettings copies the
    // settings back.
    ++epoch_;
    pending_.clear();
    screen_.clear();
    banners_.clear();
    makeNetworks();
    std::fill(std::begin(fill_), std::end(fill_), true);
    videoResult_ = ShowResult::Finished;
}

} // namespace ll::ads
