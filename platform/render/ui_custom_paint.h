#pragma once
// UiCustomPaint: a component on a UI object that paints its own picture (the minimap). The UI
// renderer calls it in the object's place in the drawing order, after the object's Image and
// before its text, with the object's rectangle in screen pixels.
#include "platform/render/ui_painter.h"

namespace ll {

class UiCustomPaint {
public:
    virtual ~UiCustomPaint() = default;
    // `scale`: screen pixels per reference pixel of the canvas.
    virtual void paintUi(UiPainter& painter, const Rect& rect, float scale) = 0;
};

} // namespace ll
