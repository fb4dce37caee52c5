// The sandbox ads as the player sees them: a banner painted where it sits, a full-screen ad
// covering the view with its close button where pointer handling looks for it.
#include <gtest/gtest.h>

#include "platform/ads/ad_layout.h"
#include "platform/engine/ad_overlay.h"
#include "tests/unit/platform/render/render_test_support.h"

namespace ll::test {
namespace {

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
