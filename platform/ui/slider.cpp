/*
 * Clamps a slider's value to its range and mirrors it in the fill object's anchors. awake and
 * setValue both clamp value_ and then call applyFill; writing minValue or maxValue directly does
 * not move the fill until one of them runs again.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/ui/rect_transform.h"

namespace ll {

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value_)
        .field("fillRect", &Slider::fillRect)
        .method("setValue", &Slider::setValue);
}

float Slider::value() const {
    // std::clamp needs its low bound not above its high one, so reversed limits collapse to
    // minValue.
    const float hi = std::max(minValue, maxValue);
    return std::clamp(value_, minValue, hi);
}

void Slider::setValue(float v) {
    if (std::isnan(v)) {
        Log::error("Slider on " + object().path() + ": refused a value that is not a number");
        return;
    }
    value_ = v;
    value_ = value();
    applyFill();
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    // The negated test also catches a NaN range, which then gives 0.
    if (!(range > 0.0f)) return 0.0f;
    return (value() - minValue) / range;
}

void Slider::awake() {
    if (minValue > maxValue)
        Log::error("Slider on " + object().path() + ": minValue is above maxValue; the value stays at minValue");
    value_ = value();
    applyFill();
}

void Slider::applyFill() {
    if (!fillRect) return;
    if (auto* rt = fillRect.getComponent<RectTransform>()) {
        rt->anchorMin.x = 0.0f;
        rt->anchorMax.x = normalizedValue();
    }
}

} // namespace ll
