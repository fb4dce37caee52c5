/*
 * Turns the sandbox's ads into screen rectangles and routes a press to them. Both rectangles scale
 * with adPixel, so the width and height passed in must be those the press point is measured in.
 * pressAds reads the sandbox's lists afresh on each press and keeps no state.
 */
#include "platform/ads/ad_layout.h"

#include <algorithm>
#include <vector>

namespace ll::ads {

// A height of 1080 gives 1.5; below 360 the scale stays at 0.5, so ads stop shrinking.
float adPixel(int height) { return std::max(0.5f, height / 720.0f); }

Rect bannerRect(const BannerOnScreen& b, int w, int h) {
    const float u = adPixel(h);
    const float bw = bannerWidth(b.size) * u, bh = bannerHeight(b.size) * u;
    float x = (w - bw) * 0.5f, y = 0.0f;
    switch (b.anchor) {
    case AdAnchor::TopLeft: x = 0; break;
    case AdAnchor::TopCenter: break;
    case AdAnchor::TopRight: x = w - bw; break;
    case AdAnchor::BottomLeft: x = 0; y = h - bh; break;
    case AdAnchor::BottomCenter: y = h - bh; break;
    case AdAnchor::BottomRight: x = w - bw; y = h - bh; break;
    }
    return {x, y, bw, bh};
}

Rect closeButtonRect(int w, int h) {
    // At 1920 x 1080 the button is 84 pixels square with its top left corner at (1800, 36).
    const float u = adPixel(h), s = 56 * u;
    return {w - s - 24 * u, 24 * u, s, s};
}

bool pressAds(Sandbox& sandbox, Vec2 point, int w, int h) {
    const std::vector<FullScreenOnScreen> fullScreen = sandbox.fullScreenAds();
    if (!fullScreen.empty()) {
        // A full-screen ad covers the view: nothing under it gets the press.
        if (fullScreen.back().closeButton && closeButtonRect(w, h).contains(point))
            sandbox.pressClose();
        else
            sandbox.pressAd();
        return true;
    }
    const std::vector<BannerOnScreen> banners = sandbox.visibleBanners();
    for (size_t i = banners.size(); i-- > 0;)   // the one painted last is on top
        if (bannerRect(banners[i], w, h).contains(point)) return sandbox.tapBanner(i);
    return false;
}

} // namespace ll::ads
