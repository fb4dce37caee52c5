#pragma once
// TextLabel: a line (or lines) of text drawn inside its RectTransform.
#include <string>

#include "platform/core/reflection.h"
#include "platform/ui/enum_field.h"

namespace ll {

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
template <>
struct FieldTraits<TextAlignment> : NamedEnumTraits<TextAlignment, FieldTraits<TextAlignment>> {
    static constexpr const char* kind = "enum";
    static constexpr std::pair<TextAlignment, const char*> names[] = {
        {TextAlignment::UpperLeft, "UpperLeft"},     {TextAlignment::UpperCenter, "UpperCenter"},
        {TextAlignment::UpperRight, "UpperRight"},   {TextAlignment::MiddleLeft, "MiddleLeft"},
        {TextAlignment::MiddleCenter, "MiddleCenter"}, {TextAlignment::MiddleRight, "MiddleRight"},
        {TextAlignment::LowerLeft, "LowerLeft"},     {TextAlignment::LowerCenter, "LowerCenter"},
        {TextAlignment::LowerRight, "LowerRight"},
    };
};

class TextLabel : public Component {
    LL_COMPONENT(TextLabel)
public:
    // Font size in reference pixels.
    float fontSize = 24.0f;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    // Font file name in the content's fonts; empty uses the game's default font.
    std::string font;

    static void reflect(TypeBuilder<TextLabel>& t);

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }

private:
    std::string text_;
};

} // namespace ll
