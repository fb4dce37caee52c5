/*
 * Keeps one process-wide list of texts per journal kind, with the enum's value as the unchecked
 * index. A fourth kind therefore needs a larger array in journals().
 */
#include "platform/ads/ad_journal.h"

#include <array>

namespace ll::ads {
namespace {

// Bounded like the log capture: a long windowed session keeps only its recent traffic.
constexpr size_t kMaxEntries = 100000;

std::array<std::vector<std::string>, 3>& journals() {
    static std::array<std::vector<std::string>, 3> j;
    return j;
}

std::vector<std::string>& journal(AdJournalKind kind) { return journals()[static_cast<size_t>(kind)]; }

} // namespace

void AdJournal::record(AdJournalKind kind, std::string entry) {
    auto& j = journal(kind);
    // At 100000 entries the oldest 50000 go in one erase, so the survivors are shifted once per
    // 50000 records, not on each.
    if (j.size() >= kMaxEntries) j.erase(j.begin(), j.begin() + kMaxEntries / 2);
    j.push_back(std::move(entry));
}

const std::vector<std::string>& AdJournal::entries(AdJournalKind kind) { return journal(kind); }

std::vector<std::string> AdJournal::take(AdJournalKind kind) {
    std::vector<std::string> out;
    out.swap(journal(kind));
    return out;
}

void AdJournal::clear() {
    for (auto& j : journals()) j.clear();
}

} // namespace ll::ads
