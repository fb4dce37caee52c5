/*
 * Draws the sandbox's banners and full-screen ads as shapes, text and sprites through a UiPainter.
 * paintAdOverlay reads the current lists from the Sandbox and hands them to paintAds, which paints
 * the banners first and the full-screen ads after them, in list order. No state is kept between
 * calls: sizes and positions are worked out again from the painter's screen size, in units of
 * adPixel for that height.
 */
#include "platform/engine/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/ad_layout.h"
#include "platform/render/font.h"

namespace ll::ads {

namespace {

void paintBanner(UiPainter& p, const BannerOnScreen& b, int w, int h) {
    const Rect r = bannerRect(b, w, h);
    const float u = adPixel(h);
    Font* font = Font::get("");
    Font* bold = Font::get("bold");
    p.roundedRect(r, 6 * u, {0.97f, 0.97f, 0.95f, 1.0f});
    // Inset by 2 units on each side, so the pale rectangle beneath shows as a thin rim.
    p.roundedRect({r.x + 2 * u, r.y + 2 * u, r.width - 4 * u, r.height - 4 * u}, 5 * u, {0.2f, 0.45f, 0.85f, 1.0f});
    p.roundedRect({r.x + 6 * u, r.y + 6 * u, 26 * u, 16 * u}, 3 * u, {1.0f, 0.8f, 0.1f, 1.0f});
    p.text("Ad", {r.x + 6 * u, r.y + 6 * u, 26 * u, 16 * u}, 12 * u, {0.1f, 0.1f, 0.1f, 1.0f}, 0.5f, 0.5f, bold);
    const bool tall = b.size == BannerSize::MediumRectangle;
    // The badge ends 32 units in, so the title starts at 36. A medium rectangle keeps its title in
    // the top 60 units, which leaves room for the ad unit id from 70 down.
    p.text("Sandbox " + bannerSizeName(b.size) + " banner", {r.x + 36 * u, r.y, r.width - 42 * u, tall ? 60 * u : r.height},
           (tall ? 18 : 15) * u, {1, 1, 1, 1}, 0.0f, 0.5f, bold);
    if (tall)
        p.text(b.adUnitId, {r.x + 12 * u, r.y + 70 * u, r.width - 24 * u, r.height - 90 * u}, 14 * u,
               {0.9f, 0.93f, 1.0f, 1.0f}, 0.5f, 0.5f, font);
}

void paintFullScreen(UiPainter& p, const FullScreenOnScreen& ad, int w, int h) {
    const float u = adPixel(h);
    Font* font = Font::get("");
    Font* bold = Font::get("bold");
    const bool video = ad.kind == FullScreenAd::Kind::Video;
    p.rect({0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.02f, 0.03f, 0.05f, 0.94f});
    // The card takes a share of the screen up to a cap. With u = 1 on 1280x720 it is min(1024,
    // 760) by min(504, 420), so 760x420 placed at (260, 150).
    const float cw = std::min(w * 0.8f, 760 * u), ch = std::min(h * 0.7f, 420 * u);
    const Rect card{(w - cw) * 0.5f, (h - ch) * 0.5f, cw, ch};
    const Vec4 accent = video ? Vec4(0.85f, 0.25f, 0.3f, 1.0f) : Vec4(0.2f, 0.55f, 0.95f, 1.0f);
    p.roundedRect(card, 18 * u, {0.12f, 0.14f, 0.19f, 1.0f});
    p.roundedRect({card.x, card.y, card.width, 70 * u}, 18 * u, accent);
    // Squares off the header's lower rounded corners, so it meets the card body in a straight
    // edge.
    p.rect({card.x, card.y + 40 * u, card.width, 30 * u}, accent);
    const std::string title = video ? (ad.rewarded ? "Rewarded video" : "Video ad") : (ad.rewarded ? "Rewarded ad" : "Advertisement");
    p.text(title, {card.x, card.y, card.width, 70 * u}, 32 * u, {1, 1, 1, 1}, 0.5f, 0.5f, bold);
    p.text(ad.label, {card.x + 30 * u, card.y + 90 * u, card.width - 60 * u, 60 * u}, 22 * u, {0.85f, 0.88f, 0.95f, 1.0f},
           0.5f, 0.5f, font);
    if (video) p.sprite("play", {card.x + cw * 0.5f - 50 * u, card.y + 160 * u, 100 * u, 100 * u}, {1, 1, 1, 0.9f}, u);
    else p.sprite("star", {card.x + cw * 0.5f - 50 * u, card.y + 160 * u, 100 * u, 100 * u}, {1.0f, 0.82f, 0.15f, 1.0f}, u);
    // A negative secondsLeft means no countdown line.
    if (ad.secondsLeft >= 0.0) {
        // Rounded up, so 4.2 shows 5 and 0.3 still shows "1 second"; 0 appears only once the time
        // is fully spent.
        const int left = static_cast<int>(std::ceil(ad.secondsLeft));
        const std::string line = (ad.rewarded ? "Reward in " : (video ? "Video ends in " : "Closes in ")) +
                                 std::to_string(left) + (left == 1 ? " second" : " seconds");
        p.text(line, {card.x, card.y + ch - 80 * u, card.width, 50 * u}, 22 * u, {1, 1, 1, 1}, 0.5f, 0.5f, font);
    }
    if (ad.closeButton) {
        // Depends on the screen size alone, not on the card, so stacked ads share one button
        // position.
        const Rect c = closeButtonRect(w, h);
        p.sprite("circle", c, {0.95f, 0.95f, 0.95f, 1.0f}, u);
        p.sprite("cross", {c.x + c.width * 0.2f, c.y + c.height * 0.2f, c.width * 0.6f, c.height * 0.6f},
                 {0.1f, 0.1f, 0.12f, 1.0f}, u);
    }
}

} // namespace

void paintAds(UiPainter& p, const std::vector<BannerOnScreen>& banners, const std::vector<FullScreenOnScreen>& fullScreen) {
    const int w = p.screenWidth(), h = p.screenHeight();
    for (const BannerOnScreen& b : banners) paintBanner(p, b, w, h);
    for (const FullScreenOnScreen& ad : fullScreen) paintFullScreen(p, ad, w, h);
}

void paintAdOverlay(UiPainter& p) {
    const Sandbox& s = Sandbox::instance();
    paintAds(p, s.visibleBanners(), s.fullScreenAds());
}

} // namespace ll::ads
