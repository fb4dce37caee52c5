/*
 * Walks the UI draw list once, back to front, and turns what it measures into readable fault
 * lines. The walk checks each shown widget by itself and gathers two lists on the way: pressers,
 * which react to a press, and surfaces, which swallow one. Afterwards the pressers whose middle
 * lies under a later surface are dropped and the rest are compared in pairs. The scenario commands
 * change the screen size and safe insets that the walk reads, and the `layout` expectation passes
 * when no fault comes back.
 */
#include "platform/scenario/layout_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/ui/joystick.h"
#include "platform/render/font.h"
#include "platform/scenario/scenario_api.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_events.h"
#include "platform/render/ui_custom_paint.h"
#include "platform/vehicle/driving_controls.h"

namespace ll {
namespace {

// Screen pixels of slack in every comparison (layout works in floats).
constexpr float kSlack = 0.5f;

// Returns the first live, enabled component that casts to T. The cast is dynamic because T may be
// an interface such as UiCustomPaint, which is not itself a Component.
template <class T>
T* enabled(SceneObject o) {
    for (Component* c : o.components())
        if (!c->isDestroyed() && c->enabled())
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

// The steering wheel carries no component that marks it as pressable, so it is recognised by
// comparing with the current DrivingControls, which may be null.
bool takesPresses(SceneObject o) {
    if (enabled<Button>(o) || enabled<PointerBindings>(o) || enabled<Joystick>(o)) return true;
    const DrivingControls* dc = DrivingControls::current();
    return dc && dc->steeringWheel == o;
}

// An object counts as under itself. With a null root the answer is false, so callers that mean "no
// restriction" must test root first.
bool isUnder(SceneObject o, SceneObject root) {
    for (SceneObject p = o; p; p = p.parent())
        if (p == root) return true;
    return false;
}

bool inside(const Rect& r, const Rect& box) {
    return r.x >= box.x - kSlack && r.y >= box.y - kSlack && r.x + r.width <= box.x + box.width + kSlack &&
           r.y + r.height <= box.y + box.height + kSlack;
}

// The shared width and height go negative when the rectangles are apart. Both must exceed the
// slack, so neighbours that touch or share 0.4 pixels through rounding do not count.
bool overlaps(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

// No slack here: a rectangle that just touches the screen's edge from outside is already parked.
bool whollyOutside(const Rect& r, const Rect& screen) {
    return r.x >= screen.x + screen.width || r.y >= screen.y + screen.height || r.x + r.width <= screen.x ||
           r.y + r.height <= screen.y;
}

std::string pixels(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.width, r.height);
    return buf;
}

// Where the lines of a text stand in its box, and whether they fit it.
struct TextBlock {
    Rect ink;
    bool fits = true;
    float widest = 0.0f;
    float tall = 0.0f;
};

// Lays the text out at its on-screen size, wrapped to the box width, and takes the widest line and
// the summed line heights as its extent. The ink rectangle is that extent placed by the alignment,
// so it can be much smaller than the box.
TextBlock measureText(const TextLabel& t, const Rect& box, float scale) {
    TextBlock b;
    Font* font = Font::get(t.font);
    const float px = t.fontSize * scale;
    if (!font || px <= 0.5f) return b;
    const auto lines = font->layout(t.text(), px, box.width);
    for (const Font::Line& l : lines) b.widest = std::max(b.widest, l.width);
    b.tall = font->lineHeight(px) * static_cast<float>(lines.size());
    b.fits = b.widest <= box.width + kSlack && b.tall <= box.height + kSlack;
    const int a = static_cast<int>(t.alignment);
    // The alignment is read as a 3 by 3 grid, row by row: value 5 gives column 2 and row 1, so ax
    // 1.0 and ay 0.5, which is the right edge at middle height.
    const float ax = (a % 3) * 0.5f, ay = (a / 3) * 0.5f;
    b.ink = Rect{box.x + (box.width - b.widest) * ax, box.y + (box.height - b.tall) * ay, b.widest, b.tall};
    return b;
}

} // namespace

std::vector<std::string> layoutFaults(SceneObject root) {
    std::vector<std::string> faults;
    const Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const SafeInsets in = Screen::safeInsets();
    const Rect safe{in.left, in.top, screen.width - in.left - in.right, screen.height - in.top - in.bottom};
    const bool phone = Screen::isPhone();
    const float pxPerMm = Screen::phonePixelsPerMm();

    struct Presser {
        SceneObject object;
        Rect rect;
        size_t order;
    };
    struct Surface {
        SceneObject object;
        Rect rect;
        size_t order;
    };
    std::vector<Presser> pressers;
    std::vector<Surface> surfaces;
    const std::vector<ui::DrawEntry> entries = ui::drawList();
    for (size_t order = 0; order < entries.size(); ++order) {
        const ui::DrawEntry& e = entries[order];
        const Image* image = enabled<Image>(e.object);
        // Surfaces are gathered before the root filter below, since a panel outside root can still
        // cover a button inside it. An image with a presser among its ancestors is left out: it is
        // part of that button, not something that shields others.
        if (image && image->raycastTarget && !takesPresses(e.object)) {
            bool onPresser = false;
            for (SceneObject a = e.object.parent(); a && !onPresser; a = a.parent()) onPresser = takesPresses(a);
            if (!onPresser) surfaces.push_back({e.object, e.rect, order});
        }
        if (root && !isUnder(e.object, root)) continue;
        const std::string path = e.object.path();
        const bool presser = takesPresses(e.object);
        const TextLabel* text = enabled<TextLabel>(e.object);
        const bool drawn = enabled<Image>(e.object) || (text && !text->text().empty()) ||
                           enabled<UiCustomPaint>(e.object);
        if (!presser && !drawn) continue;
        if (whollyOutside(e.rect, screen)) continue;   // parked off screen
        // One fault per widget: the safe area is tested when the screen test passes, and just for
        // pressers, so a background may run under the insets.
        if (!inside(e.rect, screen)) faults.push_back(path + " leaves the screen " + pixels(e.rect));
        else if (presser && !inside(e.rect, safe)) faults.push_back(path + " leaves the safe area " + pixels(e.rect));
        if (text && !text->text().empty()) {
            const TextBlock b = measureText(*text, e.rect, e.scale);
            if (!b.fits) {
                char sizes[96];
                std::snprintf(sizes, sizeof sizes, " needs %.0fx%.0f in %.0fx%.0f", b.widest, b.tall, e.rect.width,
                              e.rect.height);
                faults.push_back(path + " does not fit its box: \"" + text->text() + "\"" + sizes);
            } else if (!inside(b.ink, safe)) {
                // Tests the lines themselves rather than the box, so a wide label whose centred
                // words stay clear of the insets passes.
                faults.push_back(path + " text leaves the safe area " + pixels(b.ink));
            }
        }
        if (!presser) continue;
        if (phone) {
            // The shorter side decides: 54 by 80 pixels at 6 pixels per millimetre is 9.0 mm
            // across and passes, while 48 by 80 is 8.0 mm and is reported.
            const float mm = std::min(e.rect.width, e.rect.height) / pxPerMm;
            // The margin matches the one decimal in the message, so 8.96 mm, which would print as
            // 9.0, is not reported as too small.
            if (mm < kMinTouchMm - 0.05f) {
                char buf[96];
                std::snprintf(buf, sizeof buf, " is %.1f mm across, under %.0f mm", mm, kMinTouchMm);
                faults.push_back(path + buf);
            }
        }
        pressers.push_back({e.object, e.rect, order});
    }

    // Only what a press can reach is in play: a button under a panel (a surface that takes
    // presses without acting on them, drawn over the button's middle) is not; one that other
    // buttons cover is, and overlaps them.
    std::vector<Presser> live;
    for (const Presser& p : pressers) {
        bool blocked = false;
        // A higher order means drawn later, thus on top. Testing the middle alone keeps a button
        // in play when a panel merely covers its rim.
        for (const Surface& s : surfaces)
            if (s.order > p.order && s.rect.contains(p.rect.center()) && !isUnder(s.object, p.object)) blocked = true;
        if (!blocked) live.push_back(p);
    }
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
            const Presser& a = live[i];
            const Presser& b = live[j];
            // A presser nested in another is meant to lie within it, so parent and child are not
            // compared.
            if (isUnder(a.object, b.object) || isUnder(b.object, a.object)) continue;
            if (overlaps(a.rect, b.rect))
                faults.push_back(a.object.path() + " overlaps " + b.object.path() + " " + pixels(a.rect) + " " +
                                 pixels(b.rect));
        }
    return faults;
}

void registerLayoutScenario() {
    using scenario::Args;
    using scenario::ScenarioError;
    // Reads a whole number within bounds that include both ends. The range test comes before the
    // cast to int, which would be undefined for a value too large for it.
    auto whole = [](const std::string& word, double lo, double hi) {
        const double v = scenario::parseNumber(word);
        if (v != std::floor(v) || v < lo || v > hi)
            throw ScenarioError("'" + word + "' is not a whole number from " + std::to_string(int(lo)) + " to " +
                                std::to_string(int(hi)));
        return static_cast<int>(v);
    };
    // `screen W H`: the logical screen size (a window resizes itself to it).
    scenario::registerCommand("screen", [whole](const Args& a) {
        if (a.size() != 2) throw ScenarioError("usage: screen WIDTH HEIGHT (pixels)");
        Screen::requestSize(whole(a[0], 16, 16384), whole(a[1], 16, 16384));
    });
    // `safearea LEFT TOP RIGHT BOTTOM` (screen pixels) or `safearea default`.
    scenario::registerCommand("safearea", [whole](const Args& a) {
        if (a.size() == 1 && a[0] == "default") {
            Screen::clearSafeInsets();
            return;
        }
        if (a.size() != 4) throw ScenarioError("usage: safearea LEFT TOP RIGHT BOTTOM (pixels) | safearea default");
        // The four words are all read before the insets are applied, so a bad one throws and
        // leaves the current insets as they were.
        SafeInsets s;
        s.left = static_cast<float>(whole(a[0], 0, 8192));
        s.top = static_cast<float>(whole(a[1], 0, 8192));
        s.right = static_cast<float>(whole(a[2], 0, 8192));
        s.bottom = static_cast<float>(whole(a[3], 0, 8192));
        Screen::setSafeInsets(s);
    });
    scenario::registerExpectation("layout", [](const Args& a, std::string& expected, std::string& got) {
        if (a.size() > 1) throw ScenarioError("usage: expect layout [SELECTOR]");
        // Without a selector the root stays null, which layoutFaults takes as the whole UI.
        const SceneObject root = a.empty() ? SceneObject() : scenario::resolveSelector(a[0]);
        const std::vector<std::string> faults = layoutFaults(root);
        expected = "a clean layout at " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height());
        got.clear();
        for (const std::string& f : faults) got += (got.empty() ? "" : "; ") + f;
        return faults.empty();
    });
    Engine::addRunReset("screen", [] { Screen::reset(); });
}

} // namespace ll
