// Input state: held keys, per-frame edges, touches and the primary pointer.
#include <SDL2/SDL_scancode.h>

#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

class InputTest : public UiTest {};

TEST_F(InputTest, KeyEdgesLastOneFrameAndHeldLastsUntilReleased) {
    Input::setKey("Space", true);
    EXPECT_TRUE(Input::key("Space"));        // held at once, for the physics steps of this frame
    EXPECT_FALSE(Input::keyDown("Space"));   // the edge shows from the next frame's input step
    frames(1);
    EXPECT_TRUE(Input::keyDown("Space"));
    EXPECT_TRUE(Input::anyKey());
    frames(1);
    EXPECT_FALSE(Input::keyDown("Space"));
    EXPECT_TRUE(Input::key("Space"));
    Input::setKey("Space", false);
    frames(1);
    EXPECT_TRUE(Input::keyUp("Space"));
    EXPECT_FALSE(Input::key("Space"));
    frames(1);
    EXPECT_FALSE(Input::keyUp("Space"));

    // Down and up between two frames: both edges show in the next frame, not held.
    Input::setKey("c", true);
    Input::setKey("C", false);
    frames(1);
    EXPECT_TRUE(Input::keyDown("C"));
    EXPECT_TRUE(Input::keyUp("C"));
    EXPECT_FALSE(Input::key("C"));
}

TEST_F(InputTest, KeyNames) {
    for (const char* k : {"Space", "C", "W", "A", "S", "D", "Left", "Right", "Up", "Down", "Escape", "7", "F12"})
        EXPECT_TRUE(Input::isKnownKey(k)) << k;
    EXPECT_EQ(Input::canonicalKey("w"), "W");
    EXPECT_EQ(Input::canonicalKey("escape"), "Escape");
    EXPECT_FALSE(Input::isKnownKey("Spacebar"));
    EXPECT_FALSE(Input::isKnownKey(""));
    Input::setKey("Jump", true);
    EXPECT_TRUE(logged("Input: unknown key name \"Jump\""));
    EXPECT_FALSE(Input::anyKey());
    EXPECT_EQ(Input::keyNameForSdlScancode(SDL_SCANCODE_SPACE), "Space");
    EXPECT_EQ(Input::keyNameForSdlScancode(SDL_SCANCODE_D), "D");
    EXPECT_EQ(Input::keyNameForSdlScancode(SDL_SCANCODE_0), "0");
    EXPECT_EQ(Input::keyNameForSdlScancode(SDL_SCANCODE_LEFT), "Left");
}

TEST_F(InputTest, TouchesAndThePrimaryPointer) {
    Input::pointerDown(3, {10, 20});
    frames(1);
    EXPECT_TRUE(Input::pointerWentDown());
    EXPECT_TRUE(Input::pointerHeld());
    Input::pointerDown(4, {500, 300});
    Input::pointerMove(3, {15, 25});
    frames(1);
    EXPECT_FALSE(Input::pointerWentDown());   // the second finger is not the primary one
    EXPECT_EQ(Input::touchCount(), 2);
    ASSERT_EQ(Input::touches().size(), 2u);
    EXPECT_TRUE(Input::touches()[1].began);
    EXPECT_EQ(Input::pointerPosition(), Vec2(15, 25));
    EXPECT_EQ(Input::touches()[0].startPosition, Vec2(10, 20));

    Input::pointerUp(3, {16, 26});
    frames(1);
    EXPECT_TRUE(Input::pointerWentUp());
    EXPECT_FALSE(Input::pointerHeld());
    EXPECT_EQ(Input::touchCount(), 1);
    frames(1);
    // The lifted finger is gone; the other one is now the primary pointer.
    ASSERT_EQ(Input::touches().size(), 1u);
    EXPECT_EQ(Input::touches()[0].id, 4);
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_EQ(Input::pointerPosition(), Vec2(500, 300));

    // Moves and lifts of fingers that are not down are ignored.
    Input::pointerMove(9, {1, 1});
    Input::pointerUp(9, {1, 1});
    EXPECT_EQ(Input::touches().size(), 1u);
    Input::reset();
    EXPECT_TRUE(Input::touches().empty());
    EXPECT_TRUE(Input::takePointerEvents().empty());
}

TEST_F(InputTest, UntakenPointerEventsDoNotPileUp) {
    for (int i = 0; i < 3000; ++i) {
        Input::pointerDown(1, {float(i), 0});
        Input::pointerUp(1, {float(i), 0});
    }
    const auto events = Input::takePointerEvents();
    EXPECT_LE(events.size(), 1024u);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().phase, PointerPhase::Up);
    EXPECT_EQ(events.back().position.x, 2999.0f);
}

TEST_F(InputTest, AddedFrameStepsRunAfterTheEdgesRoll) {
    std::vector<bool> seen;
    Input::addFrameStep("test", [&] { seen.push_back(Input::keyDown("W")); });
    Input::setKey("W", true);
    frames(2);
    Input::addFrameStep("test", {});   // replaced by an empty step: no longer runs
    frames(1);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace ll::test
