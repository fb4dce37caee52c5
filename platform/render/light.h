#pragma once
// Light: the sun of the scene, a directional light shining along its object's forward (+Z)
// axis, with the ambient light of the sky and ground. Of the enabled lights on active objects,
// the brightest one lights the world; with none, a default afternoon sun does.
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

class Light : public Component {
    LL_COMPONENT(Light)
public:
    Vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
    // Ambient light from above (sky) and from below (ground bounce).
    Vec3 ambientColor{0.52f, 0.58f, 0.68f};
    Vec3 groundAmbientColor{0.36f, 0.34f, 0.3f};
    // Whether it casts shadows (only drawn at the high quality level), and how dark they are.
    bool shadows = true;
    float shadowStrength = 0.6f;

    static void reflect(TypeBuilder<Light>& t);

    // The light that lights the world now, or null.
    static Light* main();
    // Direction the light travels, in world space.
    Vec3 direction() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override { onDisable(); }

private:
    static std::vector<Light*>& enabled();
};

// What the sun looks like when a scene has no Light.
struct SunDefaults {
    static Vec3 direction();
};

} // namespace ll
