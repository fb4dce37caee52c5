/*
 * Computes UI rectangles on demand, with nothing cached, so a changed field or screen size shows
 * in the next query. layout() climbs from an object to its nearest Canvas, then fits each
 * RectTransform into its parent's rectangle on the way back down. The work is done in reference
 * pixels with y up; toScreen scales and flips the result at the end. Canvases also keep themselves
 * in a shared list while enabled.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/screen.h"

namespace ll {
namespace {
std::vector<Canvas*>& canvasList() {
    static std::vector<Canvas*> list;
    return list;
}
void forget(Canvas* c) { std::erase(canvasList(), c); }
} // namespace

// Also done here so that the list cannot keep a pointer to a destroyed canvas.
Canvas::~Canvas() { forget(this); }
void Canvas::onEnable() {
    // Removing first keeps a canvas to one entry if it is enabled twice.
    forget(this);
    canvasList().push_back(this);
}
void Canvas::onDisable() { forget(this); }

const std::vector<Canvas*>& ui::activeCanvases() { return canvasList(); }

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("scaleMode", &Canvas::scaleMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder);
}

float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return 1.0f;
    // The floor of 1 prevents division by a zero reference size.
    const float refW = std::max(1.0f, referenceResolution.x);
    const float refH = std::max(1.0f, referenceResolution.y);
    // For 1280 by 720 on a 2400 by 1080 screen the ratios are 1.875 and 1.5, so the scale is 1.5
    // and size() gives 1600 by 720.
    if (scaleMode == CanvasScaleMode::Expand)
        return std::min(static_cast<float>(Screen::width()) / refW, static_cast<float>(Screen::height()) / refH);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending the logarithms keeps a screen twice as wide and half as high at scale 1.
    const float logW = std::log2(static_cast<float>(Screen::width()) / refW);
    const float logH = std::log2(static_cast<float>(Screen::height()) / refH);
    // A match of 0 gives the width ratio and 1 the height ratio; 1.875 and 1.5 blended at 0.5 give
    // about 1.68.
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("safeArea", &RectTransform::safeArea);
}

Rect RectTransform::screenRect() const {
    auto r = ui::screenRectOf(object());
    return r ? *r : Rect{};
}

Vec2 RectTransform::rectSize() const {
    auto r = ui::canvasRectOf(object());
    return r ? r->size : Vec2(0.0f);
}

namespace ui {
namespace {

template <class T>
T* liveComponent(SceneObject o) {
    return o.getComponent<T>();
}

// Lays out `o` inside its parent's rectangle; the canvas found on the way up is returned too.
std::optional<CanvasRect> layout(SceneObject o, Canvas*& canvas) {
    if (!o) return std::nullopt;
    // The nearest canvas ends the climb, so a RectTransform on the canvas object itself has no
    // effect on layout.
    if (Canvas* c = liveComponent<Canvas>(o)) {
        canvas = c;
        return CanvasRect{Vec2(0.0f), c->size()};
    }
    // `canvas` is set whenever this returns a rectangle, which is what allows it to be
    // dereferenced below. Running past the root without meeting a canvas gives nullopt.
    auto parent = layout(o.parent(), canvas);
    if (!parent) return std::nullopt;
    const RectTransform* rt = liveComponent<RectTransform>(o);
    if (!rt) return parent;
    return layoutIn(*parent, *rt, *canvas);
}

} // namespace

// In a 1280 by 720 parent, the default centre anchors and size of 100 give a minimum corner of
// (590, 310). With anchors (0,0) and (1,1), sizeDelta is added to the parent's size, so (-20, -20)
// gives 1260 by 700.
CanvasRect layoutIn(const CanvasRect& parent, const RectTransform& rt) {
    const Vec2 aMin = parent.min + parent.size * rt.anchorMin;
    const Vec2 aMax = parent.min + parent.size * rt.anchorMax;
    const Vec2 size = (aMax - aMin) + rt.sizeDelta;
    const Vec2 pivotPos = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition;
    return CanvasRect{pivotPos - size * rt.pivot, size};
}

CanvasRect layoutIn(const CanvasRect& parent, const RectTransform& rt, const Canvas& canvas) {
    if (!rt.safeArea) return layoutIn(parent, rt);
    // Each edge of the parent that reaches into an inset moves to the inset's edge; a parent
    // wholly beyond one (a panel parked off screen) keeps its place, children and all.
    const CanvasRect safe = safeAreaOf(canvas);
    Vec2 lo = parent.min, hi = parent.min + parent.size;
    const Vec2 safeLo = safe.min, safeHi = safe.min + safe.size;
    // With a safe span of 60 to 1540, a parent from 0 to 1600 shrinks to 60 to 1540, while one
    // parked at 1600 to 3200 is left alone. Without the second half of each test the parked one
    // would get a negative size.
    for (int k = 0; k < 2; ++k) {
        if (lo[k] < safeLo[k] && hi[k] > safeLo[k]) lo[k] = safeLo[k];
        if (hi[k] > safeHi[k] && lo[k] < safeHi[k]) hi[k] = safeHi[k];
    }
    return layoutIn(CanvasRect{lo, hi - lo}, rt);
}

CanvasRect safeAreaOf(const Canvas& canvas) {
    const SafeInsets in = Screen::safeInsets();
    const float s = canvas.scaleFactor();
    const Vec2 size = canvas.size();
    const Vec2 lo{in.left / s, in.bottom / s};
    // Insets are screen pixels, hence the division by the scale. The maximum keeps the size from
    // going negative when the insets exceed the canvas.
    const Vec2 hi = glm::max(lo, Vec2{size.x - in.right / s, size.y - in.top / s});
    return CanvasRect{lo, hi - lo};
}

// The top edge in layout space becomes the screen's y: on a 1080 pixel high screen at scale 1.5, a
// rectangle from 310 to 410 starts at 1080 - 615 = 465.
Rect toScreen(const CanvasRect& r, float scale) {
    const float screenH = static_cast<float>(Screen::height());
    return Rect{r.min.x * scale, screenH - (r.min.y + r.size.y) * scale, r.size.x * scale, r.size.y * scale};
}

Canvas* canvasOf(SceneObject o) {
    for (SceneObject p = o; p; p = p.parent())
        if (Canvas* c = liveComponent<Canvas>(p)) return c;
    return nullptr;
}

std::optional<CanvasRect> canvasRectOf(SceneObject o) {
    Canvas* canvas = nullptr;
    return layout(o, canvas);
}

std::optional<Rect> screenRectOf(SceneObject o) {
    Canvas* canvas = nullptr;
    auto r = layout(o, canvas);
    if (!r || !canvas) return std::nullopt;
    return toScreen(*r, canvas->scaleFactor());
}

} // namespace ui
} // namespace ll
