/*
 * Keeps one shared list of switched-on lights, which onEnable and onDisable edit, and picks the
 * sun from it when asked. Since main() scans the list on each call, a changed intensity counts at
 * once.
 */
#include "platform/render/light.h"

#include <algorithm>

#include "platform/core/world.h"

namespace ll {

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambientColor", &Light::ambientColor)
        .field("groundAmbientColor", &Light::groundAmbientColor)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength);
}

// Lights enabled on active objects, in the order they were switched on.
std::vector<Light*>& Light::enabled() {
    static std::vector<Light*> v;
    return v;
}

void Light::onEnable() {
    auto& v = enabled();
    // The search keeps a repeated enable from listing the light twice.
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Light::onDisable() {
    auto& v = enabled();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

Light* Light::main() {
    Light* best = nullptr;
    // The strict > leaves a tie to the light enabled first: of intensities 1, 2, 2 the second
    // wins.
    for (Light* l : enabled())
        if (!best || l->intensity > best->intensity) best = l;
    return best;
}

Vec3 Light::direction() const {
    const Vec3 d = object().rotation() * Vec3(0, 0, 1);
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : SunDefaults::direction();
}

Vec3 SunDefaults::direction() { return glm::normalize(Vec3(-0.45f, -0.75f, -0.5f)); }

} // namespace ll
