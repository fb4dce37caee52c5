#pragma once
// Journals of the ad traffic, for scenarios and tests: the calls the game's ad facade received
// from outside, the requests that reached the networks, and the ads put on screen. Entries are
// short texts ("showFailAdd", "load:interstitial", "banner:320x50@TopCenter").
#include <string>
#include <vector>

namespace ll::ads {

enum class AdJournalKind { Calls, Requests, Shown };

class AdJournal {
public:
    static void record(AdJournalKind kind, std::string entry);
    static const std::vector<std::string>& entries(AdJournalKind kind);
    // The entries so far, emptying that journal.
    static std::vector<std::string> take(AdJournalKind kind);
    static void clear();
};

} // namespace ll::ads
