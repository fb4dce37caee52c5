// The sandbox ads as the player sees them: banners at their anchors, a full-screen ad covering
// the view with its close button where pointer handling looks for it.
#include <gtest/gtest.h>

#include "platform/render/ad_overlay.h"
#include "tests/unit/platform/render/render_test_support.h"

namespace ll::test {
namespace {

TEST(AdOverlay, BannersSitAtTheirAnchorsInTheirSize) {
    const std::pair<ads::AdAnchor, Rect> cases[] = {
        {ads::AdAnchor::TopLeft, {0, 0, 320, 50}},        {ads::AdAnchor::TopCenter, {480, 0, 320, 50}},
        {ads::AdAnchor::TopRight, {960, 0, 320, 50}},     {ads::AdAnchor::BottomLeft, {0, 670, 320, 50}},
        {ads::AdAnchor::BottomCenter, {480, 670, 320, 50}}, {ads::AdAnchor::BottomRight, {960, 670, 320, 50}},
    };
    for (const auto& [anchor, want] : cases) {
        ads::BannerOnScreen b;
        b.anchor = anchor;
        EXPECT_EQ(ads::bannerRect(b, 1280, 720), want) << ads::anchorName(anchor);
    }
    // A medium rectangle on a taller screen scales with the height.
    ads::BannerOnScreen big;
    big.size = ads::BannerSize::MediumRectangle;
    big.anchor = ads::AdAnchor::BottomRight;
    EXPECT_EQ(ads::bannerRect(big, 2880, 1440), (Rect{2280, 940, 600, 500}));
}

TEST(AdOverlay, PaintsBannersAndFullScreenAdsOverEverything) {
    UiPainter p;
    p.begin(1280, 720);
    ads::BannerOnScreen b;
    b.anchor = ads::AdAnchor::BottomCenter;
    b.adUnitId = "sandbox-banner";
    ads::paintAds(p, {b}, {});
    const Vec4 bannerBlue = paintedColorAt(p, 700, 700);
    EXPECT_GT(bannerBlue.b, 0.7f);
    EXPECT_TRUE(near(paintedColorAt(p, 700, 600), {0, 0, 0, 1}));   // nothing above the banner

    ads::FullScreenOnScreen ad;
    ad.label = "interstitial:banner";
    ad.secondsLeft = 3.2;
    UiPainter full;
    full.begin(1280, 720);
    ads::paintAds(full, {b}, {ad});
    // The view is covered, the close button is a light disc with a dark cross.
    const Vec4 bg(1, 1, 1, 1);
    EXPECT_LT(paintedColorAt(full, 20, 400, bg).r, 0.1f);
    const Rect close = ads::closeButtonRect(1280, 720);
    EXPECT_GT(close.x, 1100.0f);
    EXPECT_LT(close.y, 100.0f);
    EXPECT_GT(paintedColorAt(full, close.x + close.width * 0.5f, close.y + 6).r, 0.8f);
    EXPECT_LT(paintedColorAt(full, close.x + close.width * 0.5f, close.y + close.height * 0.5f).r, 0.3f);
    // Without a close button that corner shows the dimmed backdrop only.
    ad.closeButton = false;
    UiPainter noClose;
    noClose.begin(1280, 720);
    ads::paintAds(noClose, {}, {ad});
    EXPECT_LT(paintedColorAt(noClose, close.x + close.width * 0.5f, close.y + 6, bg).r, 0.1f);
}

} // namespace
} // namespace ll::test
