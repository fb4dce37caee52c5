/*
 * Keeps the list of enabled settings components and turns a quality level into the renderer's
 * limits. The front of the list applies, and the next one takes over when it is disabled or
 * destroyed. The list holds plain pointers and owns nothing, so a component has to leave it before
 * its memory goes.
 */
#include "platform/render/render_settings.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/render/quality.h"

namespace ll {

void RenderSettings::reflect(TypeBuilder<RenderSettings>& t) {
    t.field("skyTopColor", &RenderSettings::skyTopColor)
        .field("skyHorizonColor", &RenderSettings::skyHorizonColor)
        .field("skyGroundColor", &RenderSettings::skyGroundColor)
        .field("sun", &RenderSettings::sun)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd);
}

std::vector<RenderSettings*>& RenderSettings::enabled() {
    static std::vector<RenderSettings*> v;
    return v;
}

void RenderSettings::onEnable() {
    auto& v = enabled();
    // Enabling again keeps the place already held in the list.
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void RenderSettings::onDisable() {
    auto& v = enabled();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// The first one switched on (a scene normally has one).
RenderSettings* RenderSettings::current() { return enabled().empty() ? nullptr : enabled().front(); }

QualityPreset QualityPreset::forLevel(int level) {
    QualityPreset p;
    // A level out of range takes the nearest preset: 5 gives high and -1 gives low.
    switch (std::clamp(level, Quality::kLow, Quality::kHigh)) {
    case Quality::kLow:
        p.resolutionScale = 0.6f;
        p.drawDistance = 160.0f;
        p.sizeFactor = 55.0f;
        p.lodFactor = 7.0f;
        break;
    case Quality::kMedium:
        p.resolutionScale = 0.8f;
        p.drawDistance = 260.0f;
        p.sizeFactor = 70.0f;
        p.lodFactor = 9.0f;
        break;
    // High keeps the struct's defaults of 75 for sizeFactor and 9 for lodFactor.
    default:
        p.resolutionScale = 1.0f;
        p.drawDistance = 400.0f;
        p.shadows = true;
        p.shadowMapSize = 2048;
        p.shadowDistance = 90.0f;
        break;
    }
    return p;
}

QualityPreset QualityPreset::current() { return forLevel(Quality::level()); }

} // namespace ll
