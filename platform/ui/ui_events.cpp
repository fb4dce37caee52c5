#include "platform/ui/ui_events.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/ads/ad_layout.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/scenario/scenario_api.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace ll::ui {
namespace {

// The pointer id of the scenario's direct presses.
constexpr int kScriptPointer = -1;

// Identifies an object in the set below; one that reuses an index with another generation does not
// match the old entry.
struct ObjectKey {
    uint32_t index, generation;
    auto operator<=>(const ObjectKey&) const = default;
};
ObjectKey keyOf(SceneObject o) { return {o.index(), o.generation()}; }

struct State {
    std::map<int, SceneObject> pressedBy;   // pointer id -> object that took its press
    std::set<ObjectKey> scripted;           // objects held down by pressButton
};
State& state() {
    static State s;
    return s;
}

struct Visited {
    SceneObject object;
    Rect rect;
    float scale;
    int sortOrder;
};

// Depth-first over everything drawn: objects active in the hierarchy under an enabled Canvas.
void walk(SceneObject o, const Canvas* canvas, float scale, const CanvasRect& parentRect, std::vector<Visited>& out) {
    if (!o.activeSelf()) return;
    CanvasRect rect = parentRect;
    if (Canvas* c = o.getComponent<Canvas>()) {
        if (!c->enabled()) return;
        canvas = c;
        scale = c->scaleFactor();
        rect = CanvasRect{Vec2(0.0f), c->size()};
    } else if (canvas) {
        if (const RectTransform* rt = o.getComponent<RectTransform>()) rect = layoutIn(parentRect, *rt, *canvas);
    }
    if (canvas) out.push_back({o, toScreen(rect, scale), scale, canvas->sortOrder});
    const int n = o.childCount();
    for (int i = 0; i < n; ++i) walk(o.child(i), canvas, scale, rect, out);
}

// Where an object stands in depth-first hierarchy order: root index, then child indices.
std::vector<int> hierarchyKey(SceneObject o, const std::vector<SceneObject>& roots) {
    // Indices are gathered from the object upward, then reversed, so comparing keys gives
    // depth-first order: the second child of root 0 has key {0, 1} and sorts before root 1 with
    // key {1}.
    std::vector<int> key;
    for (SceneObject p = o.parent(); p; o = p, p = p.parent()) {
        const int n = p.childCount();
        for (int i = 0; i < n; ++i)
            if (p.child(i) == o) { key.push_back(i); break; }
    }
    key.push_back(static_cast<int>(std::find(roots.begin(), roots.end(), o) - roots.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

std::vector<Visited> visitAll() {
    // Only the trees under canvases are walked, not the whole world; a canvas inside another
    // is walked with its outer one.
    std::vector<std::pair<std::vector<int>, Canvas*>> tops;
    std::vector<SceneObject> roots;
    for (Canvas* c : activeCanvases()) {
        if (c->isDestroyed() || !c->object().activeInHierarchy()) continue;
        bool nested = false;
        for (SceneObject p = c->object().parent(); p && !nested; p = p.parent())
            if (const Canvas* outer = p.getComponent<Canvas>(); outer && outer->enabled()) nested = true;
        // Starting a second walk here could list the same objects twice.
        if (nested) continue;
        if (roots.empty()) roots = World::instance().roots();
        tops.emplace_back(hierarchyKey(c->object(), roots), c);
    }
    std::sort(tops.begin(), tops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Visited> out;
    for (const auto& [key, c] : tops) walk(c->object(), nullptr, 1.0f, CanvasRect{}, out);
    // Higher canvases later; hierarchy order kept within one order.
    std::stable_sort(out.begin(), out.end(), [](const Visited& a, const Visited& b) { return a.sortOrder < b.sortOrder; });
    return out;
}

bool isRaycastTarget(SceneObject o) {
    for (Component* c : o.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* img = dynamic_cast<Image*>(c); img && img->raycastTarget) return true;
        if (dynamic_cast<Button*>(c)) return true;
    }
    return false;
}

// Enabled state is not checked, so a disabled Button still stops the climb in raycast, and refuses
// then rejects the press.
bool takesPointerEvents(SceneObject o) { return o.getComponent<Button>() || o.getComponent<PointerBindings>(); }

// An object refuses presses while its Button cannot be pressed.
bool refuses(SceneObject o) {
    const Button* b = o.getComponent<Button>();
    return b && !b->canBePressed();
}

void deliver(SceneObject o, bool down, const PointerEvent& e) {
    const std::vector<Component*> comps = o.components();
    // A handler may destroy components, so each is looked up again by handle just before its call
    // and skipped if it no longer resolves to the same pointer. Components added meanwhile do not
    // get this event.
    std::vector<ComponentHandle> handles;
    for (Component* c : comps) handles.push_back(c->handle());
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = World::instance().component(handles[i]);
        if (c != comps[i] || c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        if (down) c->onPointerDown(e);
        else c->onPointerUp(e);
    }
}

Vec2 centerOf(SceneObject o) {
    auto r = screenRectOf(o);
    return r ? r->center() : Vec2(0.0f);
}

void down(SceneObject o, int pointer, Vec2 pos) {
    if (!o || !o.activeInHierarchy() || refuses(o)) return;
    deliver(o, true, PointerEvent{pointer, pos});
}

// Pointer-up on the object that took the press; a click when `clicked` and the button still can.
void up(SceneObject o, int pointer, Vec2 pos, bool clicked) {
    if (!o || !o.activeInHierarchy()) return;
    deliver(o, false, PointerEvent{pointer, pos});
    // The up handlers may have changed the object's state, so it is tested again before the click.
    if (!clicked || !o || !o.activeInHierarchy()) return;
    if (Button* b = o.getComponent<Button>()) b->click();
}

// A finger that is down but presses nothing shown (it went down on empty screen, or on a control
// that has since been hidden) presses the hold control that is now under it.
void pressUnderHeldFingers() {
    State& s = state();
    for (const Touch& t : Input::touches()) {
        if (!t.held || t.ended) continue;
        const auto it = s.pressedBy.find(t.id);
        if (it != s.pressedBy.end()) {
            if (it->second && it->second.activeInHierarchy()) continue;
            s.pressedBy.erase(it);   // its control was hidden, which let it go
        }
        const SceneObject target = raycast(t.position);
        const Button* b = target ? target.getComponent<Button>() : nullptr;
        if (!b || !b->takesHeldFinger || refuses(target)) continue;
        s.pressedBy[t.id] = target;
        down(target, t.id, t.position);
    }
}

} // namespace

SceneObject hitTest(Vec2 p) {
    SceneObject hit;
    for (const Visited& v : visitAll())
        if (v.rect.contains(p) && isRaycastTarget(v.object)) hit = v.object;   // later is on top
    return hit;
}

SceneObject raycast(Vec2 p) {
    SceneObject hit = hitTest(p);
    for (SceneObject o = hit; o; o = o.parent())
        if (takesPointerEvents(o)) return o;
    return hit;
}

void dispatchPointerEvents() {
    State& s = state();
    for (const PointerInput& e : Input::takePointerEvents()) {
        switch (e.phase) {
            case PointerPhase::Down: {
                SceneObject target = raycast(e.position);
                if (!target || refuses(target)) break;
                s.pressedBy[e.id] = target;
                down(target, e.id, e.position);
                break;
            }
            case PointerPhase::Move: break;
            case PointerPhase::Up: {
                auto it = s.pressedBy.find(e.id);
                if (it == s.pressedBy.end()) break;
                const SceneObject target = it->second;
                s.pressedBy.erase(it);
                up(target, e.id, e.position, raycast(e.position) == target);
                break;
            }
        }
    }
    pressUnderHeldFingers();
}

void pressButton(SceneObject o) {
    State& s = state();
    // A refused press returns before the insert, so a later releaseButton finds no entry and sends
    // no up.
    if (!o || !o.activeInHierarchy() || refuses(o)) return;
    if (!s.scripted.insert(keyOf(o)).second) return;   // already held
    down(o, kScriptPointer, centerOf(o));
}

void releaseButton(SceneObject o) {
    State& s = state();
    // The entry is dropped even if the object has since become inactive, in which case up delivers
    // nothing.
    if (!o || s.scripted.erase(keyOf(o)) == 0) return;
    up(o, kScriptPointer, centerOf(o), true);
}

void tap(SceneObject o) {
    // If the object is already held by pressButton, this press is skipped and the release below
    // ends that earlier hold.
    pressButton(o);
    releaseButton(o);
}

std::vector<DrawEntry> drawList() {
    std::vector<DrawEntry> out;
    for (const Visited& v : visitAll()) out.push_back({v.object, v.rect, v.scale});
    return out;
}

// Drops the records without delivering any up event; a later up for one of those pointers finds no
// entry and is ignored.
void resetUi() {
    state().pressedBy.clear();
    state().scripted.clear();
}

void initUi() {
    FrameLoop::setInputStep([] {
        Input::beginFrame();
        dispatchPointerEvents();
    });
    // The sandbox ads are drawn over the UI, so they see each press before it does.
    Input::setPressCatcher([](int, Vec2 point) {
        return ads::pressAds(ads::Sandbox::instance(), point, Screen::width(), Screen::height());
    });
}

} // namespace ll::ui
