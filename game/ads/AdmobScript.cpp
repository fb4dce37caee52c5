#include "game/ads/AdmobScript.h"

#include <algorithm>
#include <string_view>
#include <limits>

#include "game/progress/ProgressKeys.h"
#include "platform/ads/ad_journal.h"
#include "platform/ads/ad_settings.h"
#include "platform/core/process_value.h"
#include "platform/host/log.h"
#include "platform/store/progress_store.h"

namespace ll {

using ads::AdNetworks;

// get() on this reference gives null once the registered facade is gone; Instance(), serve() and
// awake() rely on that to notice it.
Ref<AdmobScript> AdmobScript::instance = processValue(AdmobScript::instance, {});
// Number of facade calls and internal steps now on the stack; a call that begins at 0 is
// journalled. It is a plain int shared by all instances, so facade calls belong on one thread.
int AdmobScript::callDepth_ = processValue(AdmobScript::callDepth_, 0);

namespace {

// Builds a handler that reaches the facade only while it still exists: the networks may raise an
// ad's events long after the facade that attached them has gone.
template <class... Args>
std::function<void(Args...)> handler(AdmobScript* facade, void (AdmobScript::*method)(Args...)) {
    // Args is deduced from the method, so a handler taking const std::string& yields a
    // std::function with that same parameter. An event that arrives after the facade has gone is
    // dropped silently.
    return [self = Ref<AdmobScript>(facade), method](Args... args) {
        if (AdmobScript* f = self.get()) (f->*method)(args...);
    };
}

// The two values of the build keep the forms their networks take.
constexpr bool digitsIn(std::string_view s, size_t from, size_t count) {
    // Refuses a range that runs past the end instead of reading there. For 31 characters, from 16
    // and count 15 give 31, which is not greater than 31, so indices 16 to 30 are checked.
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}
// The size is tested as well because digitsIn() looks at the first 7 characters only: an 8-digit
// value would pass without it.
static_assert(std::string_view(AdmobScript::kVideoNetworkGameId).size() == 7 &&
                  digitsIn(AdmobScript::kVideoNetworkGameId, 0, 7),
              "the video network's game identifier is 7 decimal digits");
// 15 digits at 0 to 14, the underscore at 15 and 15 digits at 16 to 30 make the 31 characters.
static_assert(std::string_view(AdmobScript::kSecondNetworkPlacementId).size() == 31 &&
                  digitsIn(AdmobScript::kSecondNetworkPlacementId, 0, 15) &&
                  AdmobScript::kSecondNetworkPlacementId[15] == '_' &&
                  digitsIn(AdmobScript::kSecondNetworkPlacementId, 16, 15),
              "the second network's placement identifier is two 15-digit numbers joined by an underscore");

} // namespace

// A call that enters the facade; journalled when nothing of the facade is under way already.
class AdmobScript::OutsideCall {
public:
    // The depth is read before it is raised. A game call to showMainMenuAdd() starts at 0 and is
    // journalled; the AdmobINIT() that its refresh() may make then starts at 1 and is not.
    explicit OutsideCall(const char* operation) {
        if (callDepth_ == 0) ads::AdJournal::record(ads::AdJournalKind::Calls, operation);
        ++callDepth_;
    }
    // Runs on early returns and exceptions too, so the depth comes back to what it was before the
    // call.
    ~OutsideCall() { --callDepth_; }
    // A copy would lower the depth a second time for a single raise.
    OutsideCall(const OutsideCall&) = delete;
    OutsideCall& operator=(const OutsideCall&) = delete;
};

// Work the facade does by itself (first frame, handlers): what it calls is not journalled.
class AdmobScript::InsideStep {
public:
    // Needed wherever the facade starts work outside a game call. Without it, the AdmobINIT() made
    // by start() would begin at depth 0 and be journalled as if the game had asked for it.
    InsideStep() { ++callDepth_; }
    ~InsideStep() { --callDepth_; }
    InsideStep(const InsideStep&) = delete;
    InsideStep& operator=(const InsideStep&) = delete;
};

// The quoted names repeat the members' spelling exactly, odd ones included. The identifier fields
// also serve under these names as keys of the settings file, so a rename has to be made in
// fillIdentifiersFromFile() too.
void AdmobScript::reflect(TypeBuilder<AdmobScript>& t) {
    t.global("instance", &instance)
        .field("admobAndroidBigBannerID", &AdmobScript::admobAndroidBigBannerID)
        .field("admobAndroidAapID", &AdmobScript::admobAndroidAapID)
        .field("admobAndroidBannerID", &AdmobScript::admobAndroidBannerID)
        .field("admobAndroidIntertestialID", &AdmobScript::admobAndroidIntertestialID)
        .field("admobAndroidRewadedAdId", &AdmobScript::admobAndroidRewadedAdId)
        .field("admobIOSAapID", &AdmobScript::admobIOSAapID)
        .field("admobIOSBannerID", &AdmobScript::admobIOSBannerID)
        .field("admobIOSIntertestialID", &AdmobScript::admobIOSIntertestialID)
        .field("admobIOSRewadedAdId", &AdmobScript::admobIOSRewadedAdId)
        .state("isLoaded", &AdmobScript::isLoaded)
        .state("didClose", &AdmobScript::didClose)
        .property<std::string>("bannerView", [](const AdmobScript& a) { return a.bannerViewText(); })
        // Peeks without counting as a call.
        .property<bool>("IsRewardedAdAvailable", [](const AdmobScript& a) {
            // A duplicate answers for the registered facade, and gives false when there is none.
            // The method of the same name is journalled, so a check that must leave the journal
            // alone reads this property.
            const AdmobScript* f = a.duplicate_ ? instance.get() : &a;
            return f && f->rewardBasedVideo && f->rewardBasedVideo->isLoaded();
        })
        .method("AdmobINIT", &AdmobScript::AdmobINIT)
        .method("AdmobBannerBigBanner", &AdmobScript::AdmobBannerBigBanner)
        .method("AdmobBannerTopCenter", &AdmobScript::AdmobBannerTopCenter)
        .method("AdmobBannerTopLeft", &AdmobScript::AdmobBannerTopLeft)
        .method("AdmobBannerTopRight", &AdmobScript::AdmobBannerTopRight)
        .method("AdmobBannerBottomCenter", &AdmobScript::AdmobBannerBottomCenter)
        .method("AdmobBannerBottomLeft", &AdmobScript::AdmobBannerBottomLeft)
        .method("AdmobBannerBottomRight", &AdmobScript::AdmobBannerBottomRight)
        .method("Hidebanner", &AdmobScript::Hidebanner)
        .method("ShowIntertitialAdmob", &AdmobScript::ShowIntertitialAdmob)
        .method("ShowInterstitialVideoNet", &AdmobScript::ShowInterstitialVideoNet)
        .method("IsRewardedAdAvailable", &AdmobScript::IsRewardedAdAvailable)
        .method("ShowRewadedAd", &AdmobScript::ShowRewadedAd)
        .method("ShowRewardedAdVideoNet", &AdmobScript::ShowRewardedAdVideoNet)
        .method("LoadInterstitialSecondNet", &AdmobScript::LoadInterstitialSecondNet)
        .method("ShowInterstitialSecondNet", &AdmobScript::ShowInterstitialSecondNet)
        .method("AdmobInitEvents", &AdmobScript::AdmobInitEvents)
        .method("LogAdmobInter", &AdmobScript::LogAdmobInter)
        .method("showMainMenuAdd", &AdmobScript::showMainMenuAdd)
        .method("showSelectionAdd", &AdmobScript::showSelectionAdd)
        .method("showFinalAdd", &AdmobScript::showFinalAdd)
        .method("showSuccessAdd", &AdmobScript::showSuccessAdd)
        .method("showFailAdd", &AdmobScript::showFailAdd)
        .method("showPauseAdd", &AdmobScript::showPauseAdd)
        .method("showStoreSceneAdd", &AdmobScript::showStoreSceneAdd)
        .method("showGameplayAdd", &AdmobScript::showGameplayAdd)
        .method("showMidScene1Add", &AdmobScript::showMidScene1Add)
        .method("showMidScene2Add", &AdmobScript::showMidScene2Add);
}

// --- reaching the facade ------------------------------------------------------------------------------

AdmobScript& AdmobScript::standIn() {
    // Never destroyed: callers may reach it until the very end of the process.
    static AdmobScript* s = [] {
        auto* f = new AdmobScript();
        // The mark makes awake() and start() return at once, so this object does not register
        // itself or start the networks, and it makes serve() look for the real facade.
        f->standIn_ = true;
        return f;
    }();
    return *s;
}

AdmobScript* AdmobScript::Instance() {
    if (AdmobScript* f = instance.get()) return f;
    return &standIn();
}

// Forgets the registered facade without destroying it, so the next awake() can register another.
// Call it with no facade operation on the stack: a guard still alive would take the depth from 0
// to -1, and the next game call would then go unjournalled.
void AdmobScript::resetProcessState() {
    instance = nullptr;
    callDepth_ = 0;
}

template <class Step>
void AdmobScript::serve(const char* operation, Step&& step) {
    // Opened before the target is sought, so a call that ends up ignored is journalled as well. It
    // lives until the step returns, which keeps nested operations out of the journal.
    OutsideCall call(operation);
    AdmobScript* target = this;
    if (standIn_ || duplicate_) {
        AdmobScript* registered = instance.get();
        if (!registered || registered == this) {
            if (standIn_) Log::info(std::string("No ad facade exists yet; ") + operation + " is ignored");
            return;
        }
        target = registered;
    }
    step(*target);
}

// --- lifecycle ---------------------------------------------------------------------------------------------

void AdmobScript::awake() {
    // Three cases follow: with nothing registered this object takes the place, with another
    // registered it steps aside, and if it is the registered one already, nothing happens.
    if (standIn_) return;
    AdmobScript* registered = instance.get();
    if (!registered) {
        // Keeps the facade and its requested ads across scene changes. The identifiers are filled
        // here as well, so that they are ready when start() makes its first requests.
        object().dontDestroyOnLoad();
        instance = this;
        fillIdentifiersFromFile();
    } else if (registered != this) {
        // A scene with a facade loaded again: the first one stays, this copy goes.
        duplicate_ = true;
        // The mark set above still matters after this: start() returns on it, and serve() passes
        // on calls that reach this copy before it is gone.
        object().destroy();
    }
}

// Sets the networks up once and asks for the first ads. It expects awake() to have run, because
// the requests use the identifiers filled there.
void AdmobScript::start() {
    if (duplicate_ || standIn_ || initialized_) return;
    initialized_ = true;
    InsideStep inside;
    AdNetworks::video().initialize(kVideoNetworkGameId);
    AdNetworks::third().cacheInterstitial(ads::ThirdInterstitialNetwork::kHomeScreenLocation);
    // The banner network is initialised before the interstitial and the rewarded video are
    // requested from it.
    AdmobINIT();
    RequestInterstitial();
    AdNetworks::fourth().initialize();
    AdNetworks::fourth().preloadInterstitial(std::nullopt);
    rewardBasedVideo = AdNetworks::banner().rewardedVideo();
    RequestRewardedVideo();
    LoadInterstitialSecondNet();
}

// Runs for a duplicate too, which has no handlers and no ad of its own, so both steps then do
// nothing. Banner and interstitial events need no detaching here, since handler() drops them once
// the facade is gone.
void AdmobScript::onDestroy() {
    detachRewardedHandlers();
    if (interstitialAdSecondNet) {
        // Clearing the pointer gives up this owner's share only, so the ad is told to release
        // itself first.
        interstitialAdSecondNet->release();
        interstitialAdSecondNet.reset();
    }
    Log::info("InterstitialAdTest was destroyed!");
}

// An identifier set in the scene wins, then the file's, and with neither an error is logged and
// the field stays empty. With "a" in the scene and "x" in the file the field stays "a"; with an
// empty scene field it becomes "x".
void AdmobScript::fillIdentifiersFromFile() {
    // Pairs a file key with the member it fills, so that one loop serves all identifiers. A new
    // identifier needs an entry here, or its key is reported below as not being an ad setting.
    struct Entry {
        const char* key;
        std::string AdmobScript::*field;
    };
    static const Entry kEntries[] = {
        {"admobAndroidBigBannerID", &AdmobScript::admobAndroidBigBannerID},
        {"admobAndroidAapID", &AdmobScript::admobAndroidAapID},
        {"admobAndroidBannerID", &AdmobScript::admobAndroidBannerID},
        {"admobAndroidIntertestialID", &AdmobScript::admobAndroidIntertestialID},
        {"admobAndroidRewadedAdId", &AdmobScript::admobAndroidRewadedAdId},
        {"admobIOSAapID", &AdmobScript::admobIOSAapID},
        {"admobIOSBannerID", &AdmobScript::admobIOSBannerID},
        {"admobIOSIntertestialID", &AdmobScript::admobIOSIntertestialID},
        {"admobIOSRewadedAdId", &AdmobScript::admobIOSRewadedAdId},
    };
    // The file is checked whether or not the scene needs it: a broken fallback is reported at once.
    const ads::AdSettingsDocument file = ads::readAdSettings();
    for (const Entry& e : kEntries) {
        std::string fromFile;
        if (file.readable && file.doc.contains(e.key)) {
            const auto& v = file.doc[e.key];
            // A value of another type or an empty text counts as absent. If the scene has no
            // identifier either, the error below is logged in addition to this one.
            if (v.is_string() && !v.get<std::string>().empty())
                fromFile = v.get<std::string>();
            else
                Log::error(file.path + ": \"" + e.key + "\" must be a non-empty text; it is ignored");
        }
        std::string& field = this->*e.field;
        if (!field.empty()) continue;   // the scene's own identifier
        // Not fatal: the loop goes on, so one run reports all the identifiers that are missing.
        if (fromFile.empty()) {
            Log::error("AdmobScript on " + object().path() + ": " + e.key + " is set neither in the scene nor in " +
                       file.path + "; the ads that need it stay empty");
            continue;
        }
        field = fromFile;
    }
    if (!file.readable) return;   // the file's own problem is reported by the reader
    // Checks the other direction, from file to fields. A misspelled key would otherwise show up at
    // most as an identifier that is not set, with no hint at the typing error.
    for (auto it = file.doc.begin(); it != file.doc.end(); ++it) {
        const std::string& key = it.key();
        // Two keys that may stand in the file without being identifiers.
        if (key == "comment" || key == "sandbox") continue;
        bool known = false;
        for (const Entry& e : kEntries) known = known || key == e.key;
        if (!known) Log::error(file.path + ": \"" + key + "\" is not an ad setting; it is ignored");
    }
}

// --- banners -------------------------------------------------------------------------------------------------

void AdmobScript::AdmobINIT() {
    // Runs more than once in a process: refresh() and HandleOnAdOpened() call it again, so
    // initialize() is repeated with the same facade's identifier.
    serve("AdmobINIT", [](AdmobScript& f) { AdNetworks::banner().initialize(f.admobAndroidAapID); });
}

void AdmobScript::requestBanner(const std::string& adUnitId, ads::BannerSize size, ads::AdAnchor anchor) {
    // The banner shown before stays where it is; callers hide it first.
    bannerView = AdNetworks::banner().createBanner(adUnitId, size, anchor);
    // Describes the banner requested last. Hidebanner() leaves it alone, so it does not tell
    // whether the banner is visible.
    bannerViewText_ = ads::bannerSizeName(size) + "@" + std::string(ads::anchorName(anchor));
    ads::AdEvents& ev = bannerView->events;
    // The handlers go on before loadAd(), so an event raised during the load itself is not missed.
    ev.loaded.attach(handler(this, &AdmobScript::HandleOnAdLoadedBanner));
    ev.failedToLoad.attach(handler(this, &AdmobScript::HandleOnAdFailedToLoadBanner));
    ev.opening.attach(handler(this, &AdmobScript::HandleOnAdOpenedBanner));
    ev.closed.attach(handler(this, &AdmobScript::HandleOnAdClosedBanner));
    ev.leftApplication.attach(handler(this, &AdmobScript::HandleOnAdLeftApplicationBanner));
    bannerView->loadAd(ads::AdRequest{});
}

// Has an identifier of its own. The six operations after it share admobAndroidBannerID and the
// standard size, and differ in the anchor alone.
void AdmobScript::AdmobBannerBigBanner() {
    serve("AdmobBannerBigBanner", [](AdmobScript& f) {
        f.requestBanner(f.admobAndroidBigBannerID, ads::BannerSize::MediumRectangle, ads::AdAnchor::TopLeft);
    });
}
void AdmobScript::AdmobBannerTopCenter() {
    serve("AdmobBannerTopCenter", [](AdmobScript& f) {
        f.requestBanner(f.admobAndroidBannerID, ads::BannerSize::Banner, ads::AdAnchor::TopCenter);
    });
}
void AdmobScript::AdmobBannerTopLeft() {
    serve("AdmobBannerTopLeft", [](AdmobScript& f) {
        f.requestBanner(f.admobAndroidBannerID, ads::BannerSize::Banner, ads::AdAnchor::TopLeft);
    });
}
void AdmobScript::AdmobBannerTopRight() {
    serve("AdmobBannerTopRight", [](AdmobScript& f) {
        f.requestBanner(f.admobAndroidBannerID, ads::BannerSize::Banner, ads::AdAnchor::TopRight);
    });
}
void AdmobScript::AdmobBannerBottomCenter() {
    serve("AdmobBannerBottomCenter", [](AdmobScript& f) {
        f.requestBanner(f.admobAndroidBannerID, ads::BannerSize::Banner, ads::AdAnchor::BottomCenter);
    });
}
void AdmobScript::AdmobBannerBottomLeft() {
    serve("AdmobBannerBottomLeft", [](AdmobScript& f) {
        f.requestBanner(f.admobAndroidBannerID, ads::BannerSize::Banner, ads::AdAnchor::BottomLeft);
    });
}
void AdmobScript::AdmobBannerBottomRight() {
    serve("AdmobBannerBottomRight", [](AdmobScript& f) {
        f.requestBanner(f.admobAndroidBannerID, ads::BannerSize::Banner, ads::AdAnchor::BottomRight);
    });
}

// Reaches the latest banner only. Once requestBanner() has replaced bannerView, an earlier banner
// can no longer be hidden through the facade, so hide first and request afterwards.
void AdmobScript::Hidebanner() {
    serve("Hidebanner", [](AdmobScript& f) {
        if (f.bannerView) f.bannerView->hide();
    });
}

// "none" is the answer of a duplicate that finds no registered facade; otherwise the text is that
// of the last banner requested.
std::string AdmobScript::bannerViewText() const {
    const AdmobScript* f = duplicate_ ? instance.get() : this;
    return f ? f->bannerViewText_ : std::string("none");
}

// --- interstitials of the banner network ------------------------------------------------------------------

void AdmobScript::RequestInterstitial() {
    // Works on this object directly, whereas AdmobInitEvents() goes through serve(), so it has to
    // be called on the registered facade. The handlers are attached between creation and load so
    // that they see the events of the load.
    interstitial = AdNetworks::banner().createInterstitial(admobAndroidIntertestialID);
    AdmobInitEvents();
    interstitial->loadAd(ads::AdRequest{});
}

void AdmobScript::AdmobInitEvents() {
    serve("AdmobInitEvents", [](AdmobScript& f) { f.attachInterstitialHandlers(); });
}

// handlersOn_ is weak, so it remembers the ad without keeping it alive. A new interstitial is a
// different object, fails the comparison and gets its handlers; a repeated AdmobInitEvents() for
// the same one returns here.
void AdmobScript::attachInterstitialHandlers() {
    // Once per interstitial: a second attach would make every event run its handler twice.
    if (!interstitial || handlersOn_.lock() == interstitial) return;
    ads::AdEvents& ev = interstitial->events;
    ev.loaded.attach(handler(this, &AdmobScript::HandleOnAdLoaded));
    ev.failedToLoad.attach(handler(this, &AdmobScript::HandleOnAdFailedToLoad));
    ev.opening.attach(handler(this, &AdmobScript::HandleOnAdOpened));
    ev.closed.attach(handler(this, &AdmobScript::HandleOnAdClosed));
    ev.leftApplication.attach(handler(this, &AdmobScript::HandleOnAdLeavingApplication));
    handlersOn_ = interstitial;
}

bool AdmobScript::interstitialLoaded() const { return interstitial && interstitial->isLoaded(); }

void AdmobScript::ShowIntertitialAdmob() {
    // Does nothing when no interstitial is loaded and requests none either; asking for fresh ads
    // in that case is left to runPlacement().
    serve("ShowIntertitialAdmob", [](AdmobScript& f) {
        if (f.interstitialLoaded()) f.interstitial->show();
    });
}

// --- the video network ------------------------------------------------------------------------------------------

void AdmobScript::ShowInterstitialVideoNet() {
    // Passes no result handler, so nothing is refreshed when this video ends, unlike a video
    // started by tryVideo().
    serve("ShowInterstitialVideoNet", [](AdmobScript&) {
        auto& video = AdNetworks::video();
        if (video.isReady(std::nullopt)) video.show(std::nullopt, nullptr);
    });
}

// Returns whether a video was handed to the network to show, which lets runPlacement() move on to
// its next choice. How the video ended arrives separately in HandleShowResult().
bool AdmobScript::tryVideo() {
    auto& video = AdNetworks::video();
    if (!video.isReady(std::nullopt)) return false;
    video.show(std::nullopt, handler(this, &AdmobScript::HandleShowResult));
    return true;
}

// --- rewarded videos ----------------------------------------------------------------------------------------------

void AdmobScript::RequestRewardedVideo() {
    // Asked for before the first frame set it up: the network's object is the same one anyway.
    if (!rewardBasedVideo) rewardBasedVideo = AdNetworks::banner().rewardedVideo();
    // Must come before the load, so that its events are heard. Repeated requests reuse the same
    // video object, and the method attaches nothing a second time.
    attachRewardedHandlers();
    rewardBasedVideo->loadAd(ads::AdRequest{}, admobAndroidRewadedAdId);
}

void AdmobScript::attachRewardedHandlers() {
    if (!rewardBasedVideo || rewardedHandlersOn_.lock() == rewardBasedVideo) return;
    // Takes the handlers off an earlier video, if there was one, before its identifiers are
    // overwritten below.
    detachRewardedHandlers();
    ads::RewardedVideoAd& v = *rewardBasedVideo;
    // Each index belongs to one event, and detachRewardedHandlers() uses the same numbering.
    // Change both together, or a handler would be detached from the wrong event.
    rewardedIds_[0] = v.events.loaded.attach(handler(this, &AdmobScript::HandleRewardBasedVideoLoaded));
    rewardedIds_[1] = v.events.failedToLoad.attach(handler(this, &AdmobScript::HandleRewardBasedVideoFailedToLoad));
    rewardedIds_[2] = v.events.opening.attach(handler(this, &AdmobScript::HandleRewardBasedVideoOpened));
    rewardedIds_[3] = v.started.attach(handler(this, &AdmobScript::HandleRewardBasedVideoStarted));
    rewardedIds_[4] = v.events.closed.attach(handler(this, &AdmobScript::HandleRewardBasedVideoClosed));
    rewardedIds_[5] = v.rewarded.attach(handler(this, &AdmobScript::HandleRewardBasedVideoRewarded));
    rewardedIds_[6] = v.events.leftApplication.attach(handler(this, &AdmobScript::HandleRewardBasedVideoLeftApplication));
    rewardedHandlersOn_ = rewardBasedVideo;
}

void AdmobScript::detachRewardedHandlers() {
    // The rewarded video outlives the facade: leave nothing of a gone facade on it.
    auto v = rewardedHandlersOn_.lock();
    // Nothing was attached, or the video itself is gone and its handlers with it.
    if (!v) return;
    v->events.loaded.detach(rewardedIds_[0]);
    v->events.failedToLoad.detach(rewardedIds_[1]);
    v->events.opening.detach(rewardedIds_[2]);
    v->started.detach(rewardedIds_[3]);
    v->events.closed.detach(rewardedIds_[4]);
    v->rewarded.detach(rewardedIds_[5]);
    v->events.leftApplication.detach(rewardedIds_[6]);
    // Forgetting the video lets a later attachRewardedHandlers() attach again; otherwise it would
    // take the handlers to be still in place.
    rewardedHandlersOn_.reset();
}

// Does by hand what serve() does for the others, because the steps given to serve() return no
// value. The call is journalled, and without a registered facade the answer is false.
bool AdmobScript::IsRewardedAdAvailable() {
    OutsideCall call("IsRewardedAdAvailable");
    AdmobScript* f = this;
    if (standIn_ || duplicate_) f = instance.get() != this ? instance.get() : nullptr;
    return f && f->rewardBasedVideo && f->rewardBasedVideo->isLoaded();
}

// Tries the banner network's video, then the rewarded placement of the video network. With neither
// ready, nothing is shown this time and a new video is requested for a later call.
void AdmobScript::ShowRewadedAd() {
    serve("ShowRewadedAd", [](AdmobScript& f) {
        if (f.rewardBasedVideo && f.rewardBasedVideo->isLoaded()) {
            Log::info("************* Available *************");
            f.rewardBasedVideo->show();
            return;
        }
        auto& video = AdNetworks::video();
        if (video.isReady(std::string(kRewardedPlacement))) {
            video.show(std::string(kRewardedPlacement), handler(&f, &AdmobScript::HandleRewardShowResult));
            return;
        }
        Log::info("************* not Available Requesting New One *************");
        f.RequestRewardedVideo();
    });
}

// Skips the banner network's video even if one is loaded. When the placement is not ready, the
// request still goes to the banner network through RequestRewardedVideo().
void AdmobScript::ShowRewardedAdVideoNet() {
    serve("ShowRewardedAdVideoNet", [](AdmobScript& f) {
        auto& video = AdNetworks::video();
        if (video.isReady(std::string(kRewardedPlacement))) {
            video.show(std::string(kRewardedPlacement), handler(&f, &AdmobScript::HandleRewardShowResult));
            return;
        }
        Log::info("************* not Available Requesting New One *************");
        f.RequestRewardedVideo();
    });
}

void AdmobScript::grantReward() {
    ProgressStore& store = ProgressStore::instance();
    // A counter at the top of the integer range stays there instead of wrapping to negative.
    const int64_t coins = static_cast<int64_t>(store.getInt(ProgressKeys::PlayerCoins)) + kRewardCoins;
    store.setInt(ProgressKeys::PlayerCoins, static_cast<int32_t>(std::min<int64_t>(coins, std::numeric_limits<int32_t>::max())));
}

// --- the second network's interstitial ------------------------------------------------------------------------

void AdmobScript::LoadInterstitialSecondNet() {
    serve("LoadInterstitialSecondNet", [](AdmobScript& f) {
        // An earlier one is not released here.
        std::shared_ptr<ads::SecondInterstitial> ad = AdNetworks::second().createInterstitial(kSecondNetworkPlacementId);
        f.interstitialAdSecondNet = ad;
        // Tied to the object of the facade that serves the call, which is why f is used here too.
        ad->registerWith(f.object());

        const Ref<AdmobScript> self(&f);
        // The ad holds these callbacks, so a shared pointer to it inside them would make the ad
        // keep itself alive.
        const std::weak_ptr<ads::SecondInterstitial> weakAd = ad;
        ads::SecondInterstitialCallbacks cb;
        cb.didLoad = [self] {
            AdmobScript* g = self.get();
            if (!g) return;
            Log::info("Interstitial ad loaded.");
            // Opens the way for one ShowInterstitialSecondNet(). didClose is cleared with it, so
            // that activityDestroyed can tell whether this ad was closed.
            g->isLoaded = true;
            g->didClose = false;
        };
        cb.didFail = [self](const std::string& error) {
            if (self.get()) Log::info("Interstitial ad failed to load with error: " + error);
        };
        cb.willLogImpression = [self] {
            if (self.get()) Log::info("Interstitial ad logged impression.");
        };
        cb.didClick = [self] {
            if (self.get()) Log::info("Interstitial ad clicked.");
        };
        cb.didClose = [self, weakAd] {
            AdmobScript* g = self.get();
            if (!g) return;
            Log::info("Interstitial ad did close.");
            g->didClose = true;
            // Release the ad that closed; a newer one made meanwhile is still wanted.
            if (auto closed = weakAd.lock()) {
                closed->release();
                // If ad A closes after ad B was created, A is released while the member keeps B.
                // Clearing it without the comparison would lose B.
                if (g->interstitialAdSecondNet == closed) g->interstitialAdSecondNet.reset();
            }
        };
        cb.activityDestroyed = [self] {
            AdmobScript* g = self.get();
            // After a normal close there is nothing to report. The messages below are for a
            // teardown that came without didClose.
            if (!g || g->didClose) return;
            Log::info("Interstitial activity destroyed without being closed first.");
            Log::info("Game should resume.");
        };
        // Set before load(), so that a result reported during the load finds its callback.
        ad->setCallbacks(std::move(cb));
        ad->load();
    });
}

void AdmobScript::ShowInterstitialSecondNet() {
    serve("ShowInterstitialSecondNet", [](AdmobScript& f) {
        // A show without a finished load is ignored. The flag is cleared after showing, so one
        // load allows one show.
        if (!f.isLoaded) return;
        if (f.interstitialAdSecondNet) f.interstitialAdSecondNet->show();
        f.isLoaded = false;
    });
}

// --- placements -------------------------------------------------------------------------------------------------------

void AdmobScript::refresh() {
    // Callers already hold an OutsideCall or InsideStep, so the operations made here stay out of
    // the journal. The second network's interstitial is not part of a refresh.
    AdmobINIT();
    RequestInterstitial();
    RequestRewardedVideo();
}

// Despite its name, this requests a fresh interstitial and rewarded video and writes no log line
// itself.
void AdmobScript::LogAdmobInter() {
    serve("LogAdmobInter", [](AdmobScript& f) { f.refresh(); });
}

// Must run on the registered facade. For {Video, Interstitial} with no video ready but an
// interstitial loaded, tryVideo() gives false, the interstitial is shown and refresh() is not
// reached.
void AdmobScript::runPlacement(std::initializer_list<Choice> choices) {
    // The first choice that has an ad ready is shown; with none, fresh ads are asked for.
    for (Choice c : choices) {
        if (c == Choice::Video) {
            if (tryVideo()) return;
        } else if (interstitialLoaded()) {
            // Nothing is requested here after showing: HandleOnAdOpened() does that for an
            // interstitial, and HandleShowResult() for a video.
            ShowIntertitialAdmob();
            return;
        }
    }
    refresh();
}

// The placements differ in name and in order of choices: main menu, success and fail prefer the
// interstitial, the others the video. Each is journalled under its own name, so a scenario can
// tell apart placements that share an order.
void AdmobScript::showMainMenuAdd() {
    serve("showMainMenuAdd", [](AdmobScript& f) { f.runPlacement({Choice::Interstitial, Choice::Video}); });
}
void AdmobScript::showSelectionAdd() {
    serve("showSelectionAdd", [](AdmobScript& f) { f.runPlacement({Choice::Video, Choice::Interstitial}); });
}
void AdmobScript::showFinalAdd() {
    // The third choice asks the video network once more when the first try found no video and no
    // interstitial is loaded.
    serve("showFinalAdd", [](AdmobScript& f) { f.runPlacement({Choice::Video, Choice::Interstitial, Choice::Video}); });
}
void AdmobScript::showSuccessAdd() {
    serve("showSuccessAdd", [](AdmobScript& f) { f.runPlacement({Choice::Interstitial, Choice::Video}); });
}
void AdmobScript::showFailAdd() {
    serve("showFailAdd", [](AdmobScript& f) { f.runPlacement({Choice::Interstitial, Choice::Video}); });
}
void AdmobScript::showPauseAdd() {
    serve("showPauseAdd", [](AdmobScript& f) { f.runPlacement({Choice::Video, Choice::Interstitial}); });
}
void AdmobScript::showStoreSceneAdd() {
    serve("showStoreSceneAdd", [](AdmobScript& f) { f.runPlacement({Choice::Video, Choice::Interstitial}); });
}
void AdmobScript::showGameplayAdd() {
    serve("showGameplayAdd", [](AdmobScript& f) { f.runPlacement({Choice::Video, Choice::Interstitial}); });
}
void AdmobScript::showMidScene1Add() {
    serve("showMidScene1Add", [](AdmobScript& f) { f.runPlacement({Choice::Video, Choice::Interstitial}); });
}
void AdmobScript::showMidScene2Add() {
    serve("showMidScene2Add", [](AdmobScript& f) { f.runPlacement({Choice::Video, Choice::Interstitial}); });
}

// --- handlers ------------------------------------------------------------------------------------------------------------

void AdmobScript::HandleShowResult(ads::ShowResult result) {
    InsideStep inside;
    // A skipped video requests nothing; a finished or a failed one leads to fresh ads.
    if (result == ads::ShowResult::Skipped) return;
    refresh();
}

// Only Finished earns coins. Skipped and Failed are logged and leave the counter as it was.
void AdmobScript::HandleRewardShowResult(ads::ShowResult result) {
    InsideStep inside;
    switch (result) {
        case ads::ShowResult::Finished:
            Log::info("The ad was successfully shown.");
            grantReward();
            break;
        case ads::ShowResult::Skipped:
            Log::info("The ad was skipped before reaching the end.");
            break;
        case ads::ShowResult::Failed:
            Log::error("The ad failed to be shown.");
            break;
    }
}

// The banner handlers write the same texts as those of the interstitial below, so a log line alone
// does not tell which ad raised the event.
void AdmobScript::HandleOnAdLoadedBanner() { Log::info("HandleAdLoaded event received"); }
void AdmobScript::HandleOnAdFailedToLoadBanner(const std::string& message) {
    Log::info("HandleFailedToReceiveAd event received with message: " + message);
}
void AdmobScript::HandleOnAdOpenedBanner() { Log::info("HandleAdOpened event received"); }
void AdmobScript::HandleOnAdClosedBanner() { Log::info("HandleAdClosed event received"); }
void AdmobScript::HandleOnAdLeftApplicationBanner() { Log::info("HandleAdLeftApplication event received"); }

void AdmobScript::HandleOnAdLoaded() { Log::info("HandleAdLoaded event received"); }
// A failed load is logged and not tried again here, so no request loop can start from it. The next
// request comes from a later placement or event.
void AdmobScript::HandleOnAdFailedToLoad(const std::string& message) {
    Log::info("HandleFailedToReceiveAd event received with message: " + message);
}

void AdmobScript::HandleOnAdOpened() {
    // The network may raise this outside a game call, at depth 0, and the requests below would
    // then be journalled as calls of the game.
    InsideStep inside;
    Log::info("HandleAdOpened event received");
    // The successor is asked for while this one is on screen.
    AdmobINIT();
    // Replaces the interstitial member while the opened ad is still showing. The opened ad keeps
    // the handlers attached to it, so its closing is still heard.
    RequestInterstitial();
    RequestRewardedVideo();
    LoadInterstitialSecondNet();
}

void AdmobScript::HandleOnAdClosed() {
    InsideStep inside;
    Log::info("HandleAdClosed event received");
    // Takes the place of the interstitial requested when this one opened.
    RequestInterstitial();
}

void AdmobScript::HandleOnAdLeavingApplication() { Log::info("HandleAdLeftApplication event received"); }

void AdmobScript::HandleRewardBasedVideoLoaded() {
    Log::info("request has successfully loaded.");
    Log::info("HandleRewardBasedVideoLoaded event received");
}
void AdmobScript::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    Log::info("Rewarded Video Failed TO Load");
    Log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}
void AdmobScript::HandleRewardBasedVideoOpened() { Log::info("HandleRewardBasedVideoOpened event received"); }
void AdmobScript::HandleRewardBasedVideoStarted() { Log::info("HandleRewardBasedVideoStarted event received"); }
void AdmobScript::HandleRewardBasedVideoClosed() { Log::info("HandleRewardBasedVideoClosed event received"); }
// Coins are tied to the reward event, not to closing, so a video closed early without that event
// adds nothing. No InsideStep is needed, because grantReward() calls no journalled operation.
void AdmobScript::HandleRewardBasedVideoRewarded() { grantReward(); }
void AdmobScript::HandleRewardBasedVideoLeftApplication() {
    Log::info("HandleRewardBasedVideoLeftApplication event received");
}

} // namespace ll
