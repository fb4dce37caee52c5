#pragma once
// ProgressNotice: tells the player, once, that progress cannot be saved. It sits in every menu
// scene; on its first frame it asks the progress store whether saving has a problem (the file is
// read-only, the disk is full, another program holds it, no file could be used at all) that the
// player has not been told of yet, and if so shows its panel with the message. The panel's OK
// button hides it again. The game goes on either way: what is saved stays readable.
#include "platform/core/reflection.h"
#include "platform/ui/text_label.h"

namespace ll {

class ProgressNotice : public Component {
    LL_COMPONENT(ProgressNotice)
public:
    SceneObject panel;        // the notice, inactive as laid out
    Ref<TextLabel> message;   // the notice's explanation, written by the code

    static void reflect(TypeBuilder<ProgressNotice>& t);

    void start() override;
    // The panel's OK button.
    void dismiss();
};

} // namespace ll
