#include "platform/render/light.h"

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

Light* Light::main() {
    const TypeInfo* t = TypeRegistry::instance().get<Light>();
    if (!t) return nullptr;
    Light* best = nullptr;
    for (Component* c : World::instance().findComponents(*t, false)) {
        auto* l = static_cast<Light*>(c);
        if (!best || l->intensity > best->intensity) best = l;
    }
    return best;
}

Vec3 Light::direction() const {
    const Vec3 d = object().rotation() * Vec3(0, 0, 1);
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : SunDefaults::direction();
}

Vec3 SunDefaults::direction() { return glm::normalize(Vec3(-0.45f, -0.75f, -0.5f)); }

} // namespace ll
