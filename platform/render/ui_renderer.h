#pragma once
// Draws the on-screen UI: every Canvas's widgets in the same order the pointer dispatch uses
// (back to front), then whatever the overlay drawer adds on top (the sandbox ads).
//
// Images draw their colour (times their Button's tint for its state) as a plain rectangle or as
// a built-in sprite (UiPainter::builtInSprites); Filled images draw the filled part only. Texts
// use the game's fonts, wrapped to their rectangle. A component that paints its own picture
// (UiCustomPaint, the minimap) paints after the Image and before the text, clipped to the
// object's rectangle. Everything under a button that is not interactable is greyed with the
// button's disabled tint.
#include <functional>
#include <string>

#include "platform/render/ui_painter.h"

namespace ll {

class UiRenderer {
public:
    using OverlayDrawer = std::function<void(UiPainter&)>;

    // Drawn after every canvas, every frame (null: none).
    static void setOverlayDrawer(OverlayDrawer drawer);
    static const OverlayDrawer& overlayDrawer();

    // Paints the UI of the loaded scenes and the overlay into `painter` (no GL; begin() first).
    static void paint(UiPainter& painter);

    // GL side: resources after the context exists, then one draw per frame into the bound
    // framebuffer of `width` x `height` pixels.
    static bool initGl(std::string& error);
    static void shutdownGl();
    static void draw(int width, int height, size_t* triangles = nullptr);
};

} // namespace ll
