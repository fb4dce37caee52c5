#pragma once
// The sandbox ads on screen, drawn over the UI: banners at their anchors, full-screen ads (an
// interstitial or a video, with its countdown and close button) stacked with the newest on top.
// The layout functions say where each piece is, so that pointer handling can hit the same spots.
#include <vector>

#include "platform/ads/sandbox.h"
#include "platform/render/ui_painter.h"

namespace ll::ads {

// Where things are on a screen of `width` x `height` pixels.
Rect bannerRect(const BannerOnScreen& banner, int width, int height);
Rect closeButtonRect(int width, int height);

// Paints what the sandbox has on screen now (the renderer installs this as its overlay).
void paintAdOverlay(UiPainter& painter);
// The same for given ads (tests).
void paintAds(UiPainter& painter, const std::vector<BannerOnScreen>& banners,
              const std::vector<FullScreenOnScreen>& fullScreen);

} // namespace ll::ads
