/*
 * Registers the image's fields and setters for reflection and clamps the fill amount.
 */
#include "platform/ui/image.h"

#include <algorithm>

namespace ll {

void Image::reflect(TypeBuilder<Image>& t) {
    t.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("raycastTarget", &Image::raycastTarget)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount)
        .method("setAlpha", &Image::setAlpha)
        .method("setFillAmount", &Image::setFillAmount);
}

// Only this setter clamps: setFillAmount(1.4f) stores 1, while a direct write to the field is kept
// as given.
void Image::setFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

} // namespace ll
