#pragma once
// Slider: a value between minValue and maxValue shown as a fill bar. The fill child's
// RectTransform is stretched from the left edge to the value's fraction of the width.
#include "platform/core/reflection.h"

namespace ll {

class Slider : public Component {
    LL_COMPONENT(Slider)
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    // The object whose RectTransform shows the filled part (usually a child); may be empty.
    SceneObject fillRect;

    static void reflect(TypeBuilder<Slider>& t);

    // The value, always within [minValue, maxValue].
    float value() const;
    // Clamps to [minValue, maxValue]; a value that is not a number is refused (logged).
    void setValue(float v);
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float normalizedValue() const;

    void awake() override;

private:
    void applyFill();
    float value_ = 0.0f;
};

} // namespace ll
