#pragma once
// Where the sandbox ads sit on the screen, and which of them a press lands on. The painting
// (platform/engine/ad_overlay.h) and the UI's pointer handling both ask here, so a press hits
// exactly what the player sees.
#include "platform/ads/sandbox.h"
#include "platform/core/math.h"

namespace ll::ads {

// Ad sizes are in device-independent pixels: one of them is a 720th of the screen's height.
float adPixel(int height);

// Where things are on a screen of `width` x `height` pixels.
Rect bannerRect(const BannerOnScreen& banner, int width, int height);
Rect closeButtonRect(int width, int height);

// The player's press at `point` (screen pixels) on what `sandbox` shows: the top full-screen ad
// takes every press (its close button closes it, anywhere else is a click on the ad); without
// one, a press on a visible banner taps the topmost banner there. False when no ad is under the
// point, so that the press goes on to the game.
bool pressAds(Sandbox& sandbox, Vec2 point, int width, int height);

} // namespace ll::ads
