#pragma once
// SplashManager: shows the splash scene for a fixed time, then opens the menu.
#include "platform/core/reflection.h"

namespace ll {

class SplashManager : public Component {
    LL_COMPONENT(SplashManager)
public:
    // The menu scene the splash opens.
    static constexpr const char* kMenuScene = "startMenu";
    // Seconds (scaled) the splash stays up.
    static constexpr float kSplashSeconds = 4.0f;

    static void reflect(TypeBuilder<SplashManager>& t);

    // First frame: schedules `startGame`.
    void start() override;
    // The delayed call: the menu replaces the splash.
    void startGame();
};

} // namespace ll
