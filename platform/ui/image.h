#pragma once
// Image: a coloured rectangle (optionally a sprite) filling its RectTransform.
#include <string>

#include "platform/core/reflection.h"
#include "platform/ui/enum_field.h"

namespace ll {

enum class ImageType { Simple, Filled };
template <>
struct FieldTraits<ImageType> : NamedEnumTraits<ImageType, FieldTraits<ImageType>> {
    static constexpr const char* kind = "enum";
    static constexpr std::pair<ImageType, const char*> names[] = {
        {ImageType::Simple, "Simple"},
        {ImageType::Filled, "Filled"},
    };
};

enum class FillMethod { Horizontal, Vertical };
template <>
struct FieldTraits<FillMethod> : NamedEnumTraits<FillMethod, FieldTraits<FillMethod>> {
    static constexpr const char* kind = "enum";
    static constexpr std::pair<FillMethod, const char*> names[] = {
        {FillMethod::Horizontal, "Horizontal"},
        {FillMethod::Vertical, "Vertical"},
    };
};

class Image : public Component {
    LL_COMPONENT(Image)
public:
    // Red, green, blue, alpha, each 0..1.
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    // Name of the sprite in the content's sprite set; empty draws a plain rectangle.
    std::string sprite;
    // Whether the image catches pointer presses (and hides what lies under it from them).
    bool raycastTarget = true;
    ImageType type = ImageType::Simple;
    // For Filled images: the part drawn, 0..1, from the left (Horizontal) or the bottom (Vertical).
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;

    static void reflect(TypeBuilder<Image>& t);

    void setColor(const Vec4& c) { color = c; }
    void setAlpha(float a) { color.a = a; }
    // Clamped to 0..1.
    void setFillAmount(float amount);
};

} // namespace ll
