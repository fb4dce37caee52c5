/*
 * Registers the label's fields and setText for reflection; the private text_ is exposed there
 * under the name "text".
 */
#include "platform/ui/text_label.h"

namespace ll {

void TextLabel::reflect(TypeBuilder<TextLabel>& t) {
    t.field("text", &TextLabel::text_)
        .field("fontSize", &TextLabel::fontSize)
        .field("color", &TextLabel::color)
        .field("alignment", &TextLabel::alignment)
        .field("font", &TextLabel::font)
        .method("setText", &TextLabel::setText);
}

} // namespace ll
