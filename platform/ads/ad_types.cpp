/*
 * Converts banner sizes, anchors and show results to the texts that stand for them, and reads
 * anchors and results back. One table of pairs serves both directions, so the two cannot drift
 * apart.
 */
#include "platform/ads/ad_types.h"

namespace ll::ads {

// Every size but MediumRectangle gets 320 x 50, so a new size must be handled in both functions.
int bannerWidth(BannerSize size) { return size == BannerSize::MediumRectangle ? 300 : 320; }
int bannerHeight(BannerSize size) { return size == BannerSize::MediumRectangle ? 250 : 50; }

std::string bannerSizeName(BannerSize size) {
    return std::to_string(bannerWidth(size)) + "x" + std::to_string(bannerHeight(size));
}

namespace {
constexpr std::pair<AdAnchor, std::string_view> kAnchors[] = {
    {AdAnchor::TopLeft, "TopLeft"},       {AdAnchor::TopCenter, "TopCenter"},
    {AdAnchor::TopRight, "TopRight"},     {AdAnchor::BottomLeft, "BottomLeft"},
    {AdAnchor::BottomCenter, "BottomCenter"}, {AdAnchor::BottomRight, "BottomRight"},
};
constexpr std::pair<ShowResult, std::string_view> kResults[] = {
    {ShowResult::Failed, "failed"}, {ShowResult::Skipped, "skipped"}, {ShowResult::Finished, "finished"}};
} // namespace

std::string_view anchorName(AdAnchor anchor) {
    for (const auto& [a, n] : kAnchors)
        if (a == anchor) return n;
    // Reached only by a value that is not in the table.
    return "TopCenter";
}

std::optional<AdAnchor> anchorFromName(std::string_view name) {
    for (const auto& [a, n] : kAnchors)
        if (n == name) return a;
    // The match is exact, including case: "topleft" gives nullopt.
    return std::nullopt;
}

std::string_view showResultName(ShowResult result) {
    for (const auto& [r, n] : kResults)
        if (r == result) return n;
    return "failed";
}

std::optional<ShowResult> showResultFromName(std::string_view name) {
    for (const auto& [r, n] : kResults)
        if (n == name) return r;
    return std::nullopt;
}

} // namespace ll::ads
