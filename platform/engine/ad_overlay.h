#pragma once
// The sandbox ads on screen, painted over the UI: banners at their anchors, full-screen ads (an
// interstitial or a video, with its countdown and close button) stacked with the newest on top.
// Where each piece sits comes from platform/ads/ad_layout.h, which the UI's pointer handling asks
// too. The engine installs paintAdOverlay as the renderer's overlay at its start.
#include <vector>

#include "platform/ads/sandbox.h"
#include "platform/render/ui_painter.h"

namespace ll::ads {

// Paints what the sandbox has on screen now.
void paintAdOverlay(UiPainter& painter);
// The same for given ads (tests).
void paintAds(UiPainter& painter, const std::vector<BannerOnScreen>& banners,
              const std::vector<FullScreenOnScreen>& fullScreen);

} // namespace ll::ads
