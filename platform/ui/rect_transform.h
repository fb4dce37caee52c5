#pragma once
// UI layout: a Canvas at the root of a UI tree maps reference pixels to the screen, and each
// RectTransform below it is a rectangle anchored inside its parent's rectangle.
//
// Layout space is the designer's: reference pixels, origin at the bottom-left of the parent, y up
// (anchor (0,0) is bottom-left, (1,1) top-right). screenRect() answers in screen pixels with the
// origin at the top-left and y down, the space of pointer events and of the renderer.
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/ui/enum_field.h"

namespace ll {

// ScaleWithScreenSize blends the width and height ratios (matchWidthOrHeight); Expand takes the
// smaller of the two, so the whole reference rectangle always shows and a screen of another shape
// only adds room at the sides (wider phones) or at the top and bottom (tablets).
enum class CanvasScaleMode { ScaleWithScreenSize, ConstantPixelSize, Expand };
template <>
struct FieldTraits<CanvasScaleMode> : NamedEnumTraits<CanvasScaleMode, FieldTraits<CanvasScaleMode>> {
    static constexpr const char* kind = "enum";
    static constexpr std::pair<CanvasScaleMode, const char*> names[] = {
        {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
        {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {CanvasScaleMode::Expand, "Expand"},
    };
};

// The root of a UI tree. It covers the whole screen; one reference pixel is `scaleFactor()`
// screen pixels: with ScaleWithScreenSize the width and height ratios blended geometrically by
// `matchWidthOrHeight` (0 = follow width, 1 = follow height), with Expand the smaller ratio, so
// that the whole reference rectangle fits on 16:9, 19.5:9 and 4:3 screens alike.
class Canvas : public Component {
    LL_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1280.0f, 720.0f};
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order are drawn later (on top) and hit first.
    int sortOrder = 0;

    static void reflect(TypeBuilder<Canvas>& t);

    ~Canvas() override;
    void onEnable() override;
    void onDisable() override;

    // Screen pixels per reference pixel for the current screen size.
    float scaleFactor() const;
    // The canvas size in reference pixels (screen size / scale factor).
    Vec2 size() const;
};

class RectTransform : public Component {
    LL_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    // Anchored in the part of the parent's rectangle inside the screen's safe area (Screen), not
    // the whole: what a notch or a rounded corner must not cut. Backgrounds leave it off.
    bool safeArea = false;

    static void reflect(TypeBuilder<RectTransform>& t);

    // The rectangle in screen pixels for the current screen size; empty when the object is not
    // under a Canvas.
    Rect screenRect() const;
    // Width and height in reference pixels.
    Vec2 rectSize() const;
};

namespace ui {

// A laid-out rectangle in the canvas's reference pixels (bottom-left origin, y up).
struct CanvasRect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};
};

// The rectangle of `rt` laid out inside its parent's rectangle (the safe area left aside).
CanvasRect layoutIn(const CanvasRect& parent, const RectTransform& rt);
// The same on `canvas`, inside the part of the parent in the safe area when `rt.safeArea`.
CanvasRect layoutIn(const CanvasRect& parent, const RectTransform& rt, const Canvas& canvas);
// The screen's safe area in a canvas's reference pixels.
CanvasRect safeAreaOf(const Canvas& canvas);
// A canvas rectangle in screen pixels for a canvas of that scale factor.
Rect toScreen(const CanvasRect& r, float scale);

// Every enabled Canvas on an object active in the hierarchy, in no particular order.
const std::vector<Canvas*>& activeCanvases();

// The Canvas that an object is drawn on: the nearest one on it or above it; null if none.
Canvas* canvasOf(SceneObject o);
// The rectangle of any object under a Canvas: its RectTransform's, or for an object without one
// its parent's (a Canvas object covers the screen). Empty when the object is not under a Canvas.
std::optional<Rect> screenRectOf(SceneObject o);
std::optional<CanvasRect> canvasRectOf(SceneObject o);

} // namespace ui
} // namespace ll
