#pragma once
// Shared by the UI tests: a clean world, screen, input and UI state, scene files written to the
// test temp folder, and a component that records the calls and pointer events it receives.
#include <fstream>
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
#include "tests/support/test_world.h"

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
    // Writes the scene text to a file and loads it as the current scene; the error, if any.
    static std::string loadScene(const std::string& fileName, const std::string& text) {
        const std::string path = ::testing::TempDir() + "/" + fileName;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::string err;
        SceneManager::loadSceneFileNow(path, "UiTest", 1, err);
        return err;
    }
    static SceneObject at(const std::string& path) { return World::instance().findPath(path); }
    // A finger down and up at a screen point, handled by the next frame.
    static void touch(Vec2 p, int id = 1) {
        Input::pointerDown(id, p);
        Input::pointerUp(id, p);
    }
};

} // namespace ll::test
