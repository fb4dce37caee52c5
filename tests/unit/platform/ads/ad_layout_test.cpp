// Where the sandbox ads sit on screens of every size.
#include <gtest/gtest.h>

#include <utility>

#include "platform/ads/ad_layout.h"

namespace ll::test {
namespace {

TEST(AdLayout, BannersSitAtTheirAnchorsInTheirSize) {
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

} // namespace
} // namespace ll::test
