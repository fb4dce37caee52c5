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

// The player's press at `point` (screen pixels) on what `sandbox` shows, hit where the painting
// puts things: the top full-screen ad takes every press (its close button closes it, anywhere
// else is a click on the ad); without one, a press on a visible banner taps the topmost banner
// there. False when no ad is under the point, so that the press goes on to the game.
bool pressAds(Sandbox& sandbox, Vec2 point, int width, int height);
// Gives the ads the first look at every press of the player's (Input's press catcher), on a
// screen of Screen's size.
void catchAdPresses();

// Paints what the sandbox has on screen now (the renderer installs this as its overlay).
void paintAdOverlay(UiPainter& painter);
// The same for given ads (tests).
void paintAds(UiPainter& painter, const std::vector<BannerOnScreen>& banners,
              const std::vector<FullScreenOnScreen>& fullScreen);

} // namespace ll::ads
