#pragma once
// ControlChangeAnim: chooses how the road vehicle is steered (buttons, on-screen wheel or tilt)
// by setting the two scheme flags of the driving package, and shows and hides the control
// chooser panel through its animator. Every load of the gameplay scene starts on buttons.
#include "platform/core/reflection.h"

namespace ll {

class Animator;

class ControlChangeAnim : public Component {
    LL_COMPONENT(ControlChangeAnim)
public:
    SceneObject showBTN;   // opens the chooser panel
    SceneObject hideBTN;   // closes it
    Ref<Animator> mAnimator;   // the chooser panel's, with "isShowing" and "isHidding"

    static void reflect(TypeBuilder<ControlChangeAnim>& t);

    void awake() override;

    void useBTNnow();
    void useStreeingNow();
    void useTiltNow();
    void showControlNow();
    void hideControlNow();

private:
    void setPanel(bool showing);
};

} // namespace ll
