#pragma once
// Shared by the UI tests: the test context with a clean screen, input and UI state, and a
// component that records the calls and pointer events it receives.
#include <string>

#include "platform/input/input.h"
#include "platform/platform_types.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_events.h"
#include "tests/support/test_context.h"

namespace ll::test {

class UiProbe : public Component {
    LL_COMPONENT(UiProbe)
public:
    std::string label = "probe";
    int total = 0;
    float factor = 1.0f;
    std::string said;

    static void reflect(TypeBuilder<UiProbe>& t) {
        t.field("label", &UiProbe::label)
            .method("ping", &UiProbe::ping)
            .method("add", &UiProbe::add)
            .method("scale", &UiProbe::scale)
            .method("say", &UiProbe::say);
    }
    void ping() { journal().push_back(label + ".ping"); }
    void add(int n) { total += n; journal().push_back(label + ".add(" + std::to_string(n) + ")"); }
    void scale(float f) { factor *= f; journal().push_back(label + ".scale"); }
    void say(const std::string& s) { said = s; journal().push_back(label + ".say(" + s + ")"); }
    void onPointerDown(const PointerEvent& e) override { journal().push_back(label + ".down#" + std::to_string(e.pointerId)); }
    void onPointerUp(const PointerEvent& e) override { journal().push_back(label + ".up#" + std::to_string(e.pointerId)); }
};

class UiTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerPlatformTypes();
        TypeRegistry::instance().add<UiProbe>();
        Screen::reset();
        Input::reset();
        ui::resetUi();
        ui::initUi();
    }
    void TearDown() override {
        Screen::reset();
        Input::reset();
        ui::resetUi();
        WorldTest::TearDown();
    }
    // A finger down and up at a screen point, handled by the next frame.
    static void touch(Vec2 p, int id = 1) {
        Input::pointerDown(id, p);
        Input::pointerUp(id, p);
    }
};

} // namespace ll::test
