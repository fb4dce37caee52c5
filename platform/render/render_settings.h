#pragma once
// RenderSettings: the look of a scene's sky and air, and the engine's quality presets.
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

class RenderSettings : public Component {
    LL_COMPONENT(RenderSettings)
public:
    // Sky gradient: straight up, at the horizon, and below the horizon.
    Vec3 skyTopColor{0.30f, 0.52f, 0.84f};
    Vec3 skyHorizonColor{0.74f, 0.84f, 0.93f};
    Vec3 skyGroundColor{0.52f, 0.56f, 0.56f};
    // The sun's disc in the sky (drawn where the main light comes from).
    bool sun = true;
    // Distance fog towards `fogColor`, from fogStart to fogEnd metres from the camera. The draw
    // distance of the quality level pulls the fog in so that nothing pops out of view.
    bool fog = true;
    Vec3 fogColor{0.74f, 0.84f, 0.93f};
    float fogStart = 60.0f;
    float fogEnd = 380.0f;

    static void reflect(TypeBuilder<RenderSettings>& t);

    // The settings of the current scene, or null (the defaults above apply).
    static RenderSettings* current();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override { onDisable(); }

private:
    static std::vector<RenderSettings*>& enabled();
};

// What each quality level draws.
struct QualityPreset {
    float resolutionScale = 1.0f;   // of the window's pixels, for the 3D view (the UI stays sharp)
    float drawDistance = 400.0f;    // metres; objects further away are not drawn
    bool shadows = false;
    int shadowMapSize = 0;
    float shadowDistance = 0.0f;    // metres around the camera that shadows cover
    float sizeFactor = 75.0f;       // small things are drawn up to this many times their radius away
    float lodFactor = 9.0f;         // beyond this many times its radius a model is drawn coarse

    static QualityPreset forLevel(int level);
    static QualityPreset current();
};

} // namespace ll
