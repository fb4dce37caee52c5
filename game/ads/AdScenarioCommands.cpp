/*
 * Lets a scenario script steer the simulated ad networks and check what the game did with them.
 * The `ads` command picks a network by its first word and hands the other two to that network's
 * function, which sets fill switches on the shared Sandbox or raises events on its ad objects.
 * Words it does not know end in a ScenarioError. The expectations compare their words with an ad
 * journal, which reading empties, or with the banners visible at that moment.
 */
#include "game/ads/AdScenarioCommands.h"

#include <string>
#include <vector>

#include "game/ads/AdmobScript.h"
#include "platform/ads/ad_journal.h"
#include "platform/ads/sandbox.h"
#include "platform/ads/sandbox_networks.h"
#include "platform/scenario/scenario_api.h"

namespace ll {
namespace {

using ads::AdJournal;
using ads::AdJournalKind;
using ads::Sandbox;
using scenario::Args;
using scenario::ScenarioError;

// Written by hand, not derived from the branches below: a new state needs its words here as well
// as its own branch.
constexpr const char* kAdsUsage =
    "usage: ads banner interstitial loaded|empty|opened|closed, ads banner rewarded loaded|empty|rewarded|closed, "
    "ads banner banner loaded|empty, ads video default|rewardedVideo ready|empty, "
    "ads video result finished|skipped|failed, ads second interstitial loaded|empty|destroyed";

// Text for the report only. The checks compare the word lists themselves, because joining loses
// the word borders: {"a b"} and {"a", "b"} both give "a b".
std::string joined(const std::vector<std::string>& words) {
    if (words.empty()) return "(none)";
    std::string s;
    for (const auto& w : words) {
        if (!s.empty()) s += " ";
        s += w;
    }
    return s;
}

// `loaded` and `empty` act on the newest interstitial, `opened` and `closed` on the current one.
// The two are asked for separately because the facade requests a successor as soon as an
// interstitial opens.
void bannerNetworkCommand(const std::string& what, const std::string& state) {
    auto network = Sandbox::instance().bannerNetwork();
    Sandbox& sandbox = Sandbox::instance();
    if (what == "interstitial") {
        if (state == "loaded") {
            sandbox.setFill(Sandbox::Fill::Interstitial, true);
            // With no interstitial requested yet, the switch alone is set and the command still
            // succeeds.
            if (auto ad = network->newestInterstitial()) ad->makeAvailable();
        } else if (state == "empty") {
            sandbox.setFill(Sandbox::Fill::Interstitial, false);
            if (auto ad = network->newestInterstitial()) ad->takeAway();
        } else if (state == "opened" || state == "closed") {
            auto ad = network->currentInterstitial();
            // An event needs an ad to be raised on, so here a missing interstitial is an error,
            // unlike for `loaded` and `empty`.
            if (!ad) throw ScenarioError("ads banner interstitial " + state + ": no interstitial was requested yet");
            if (state == "opened")
                ad->raiseOpening();
            else
                ad->raiseClosed();
        } else {
            throw ScenarioError(kAdsUsage);
        }
        return;
    }
    if (what == "rewarded") {
        auto video = network->rewarded();
        if (state == "loaded") {
            sandbox.setFill(Sandbox::Fill::Rewarded, true);
            video->makeAvailable();
        } else if (state == "empty") {
            sandbox.setFill(Sandbox::Fill::Rewarded, false);
            video->takeAway();
        } else if (state == "rewarded") {
            video->raiseRewarded();
        } else if (state == "closed") {
            video->raiseClosed();
        } else {
            throw ScenarioError(kAdsUsage);
        }
        return;
    }
    if (what == "banner") {
        // Sets the switch and does nothing to banners that already exist.
        if (state == "loaded" || state == "empty")
            sandbox.setFill(Sandbox::Fill::Banner, state == "loaded");
        else
            throw ScenarioError(kAdsUsage);
        return;
    }
    throw ScenarioError(kAdsUsage);
}

// `result` is tested first because its last word is a show result, not the state of a placement.
void videoNetworkCommand(const std::string& what, const std::string& state) {
    auto network = Sandbox::instance().videoNetwork();
    if (what == "result") {
        const auto result = ads::showResultFromName(state);
        if (!result) throw ScenarioError("ads video result needs finished, skipped or failed, got '" + state + "'");
        Sandbox::instance().setVideoResult(*result);
        return;
    }
    // Left empty, this stands for the default placement, the same std::nullopt that AdmobScript
    // passes to isReady() and show(). So `ads video default ready` calls makeReady(std::nullopt).
    std::optional<std::string> placement;
    if (what == "rewardedVideo")
        placement = what;
    else if (what != "default")
        throw ScenarioError("ads video: no placement '" + what + "' (default or rewardedVideo)");
    if (state == "ready")
        network->makeReady(placement);
    else if (state == "empty")
        network->makeEmpty(placement);
    else
        throw ScenarioError(kAdsUsage);
}

void secondNetworkCommand(const std::string& what, const std::string& state) {
    if (what != "interstitial") throw ScenarioError(kAdsUsage);
    auto network = Sandbox::instance().secondNetwork();
    if (state == "loaded") {
        Sandbox::instance().setFill(Sandbox::Fill::Second, true);
        if (auto ad = network->newest()) ad->makeAvailable();
    } else if (state == "empty") {
        Sandbox::instance().setFill(Sandbox::Fill::Second, false);
        if (auto ad = network->newest()) ad->takeAway();
    } else if (state == "destroyed") {
        // Teardown concerns the ad on screen, which need not be the newest one, as a further ad
        // can be created in the meantime.
        auto ad = network->onScreen();
        if (!ad) throw ScenarioError("ads second interstitial destroyed: no second-network interstitial is on screen");
        ad->tearDown();
    } else {
        throw ScenarioError(kAdsUsage);
    }
}

// Compares a journal with the words and empties it, held or not: the next check looks at what
// happens from here on.
bool journalHolds(AdJournalKind kind, const Args& args, std::string& expected, std::string& got) {
    // Order and number of words both count: with AdmobINIT and Hidebanner journalled, `expect
    // adcalls AdmobINIT` fails and reports both as got. With no words the check holds only if the
    // journal is empty, and both texts read "(none)".
    const std::vector<std::string> seen = AdJournal::take(kind);
    expected = joined(args);
    got = joined(seen);
    return seen == args;
}

} // namespace

void registerAdScenarioCommands() {
    using namespace scenario;
    // Make the sandbox (and its frame pump) exist before the first frame of a run.
    Sandbox::instance();

    registerCommand("ads", [](const Args& args) {
        // The dispatch below indexes args up to 2, so the count is checked first.
        if (args.size() != 3) throw ScenarioError(kAdsUsage);
        const std::string& network = args[0];
        if (network == "banner")
            bannerNetworkCommand(args[1], args[2]);
        else if (network == "video")
            videoNetworkCommand(args[1], args[2]);
        else if (network == "second")
            secondNetworkCommand(args[1], args[2]);
        else
            throw ScenarioError("ads: unknown network '" + network + "' (banner, video or second)");
    });
    // Drops what was journalled so far without checking it, so that a later expectation covers
    // only the steps after this one.
    registerCommand("clearads", [](const Args& args) {
        if (!args.empty()) throw ScenarioError("usage: clearads");
        AdJournal::clear();
    });

    registerExpectation("adcalls", [](const Args& args, std::string& expected, std::string& got) {
        return journalHolds(AdJournalKind::Calls, args, expected, got);
    });
    registerExpectation("adrequests", [](const Args& args, std::string& expected, std::string& got) {
        return journalHolds(AdJournalKind::Requests, args, expected, got);
    });
    registerExpectation("adshown", [](const Args& args, std::string& expected, std::string& got) {
        return journalHolds(AdJournalKind::Shown, args, expected, got);
    });
    // The banners on screen now, in the order they appeared (not a journal).
    registerExpectation("adbanners", [](const Args& args, std::string& expected, std::string& got) {
        std::vector<std::string> visible;
        // One word per banner, size name and anchor name joined by @, the same form AdmobScript
        // keeps in bannerViewText_.
        for (const auto& b : Sandbox::instance().visibleBanners())
            visible.push_back(ads::bannerSizeName(b.size) + "@" + std::string(ads::anchorName(b.anchor)));
        expected = joined(args);
        got = joined(visible);
        // Reads the live state and empties nothing, so repeating this check gives the same answer
        // while the banners stay as they are.
        return visible == args;
    });
}

} // namespace ll
