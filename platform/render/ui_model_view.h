#pragma once
// UiModelView: a 3D model shown inside a UI rectangle (the garage's vehicles). It sits on an object
// with a Camera that looks at the model; every frame the camera's viewport is set to the screen
// rectangle of `frame`, so the model keeps its place in the layout on every screen shape, and the
// model turns round its vertical axis at `turnSpeed`. The camera keeps the colour under it
// (clearDepthOnly), so whatever the UI leaves clear there shows behind the model; the camera only
// draws while its object is shown, which is while the rectangle's panel is.
#include "platform/core/reflection.h"

namespace ll {

class UiModelView : public Component {
    LL_COMPONENT(UiModelView)
public:
    // The UI object whose rectangle the model is shown in.
    SceneObject frame;
    // The object turned (the model on its stand).
    SceneObject model;
    // Degrees per second of scaled time; positive turns the model's front to the viewer's right.
    float turnSpeed = 20.0f;

    static void reflect(TypeBuilder<UiModelView>& t);

    void start() override;
    void lateUpdate() override;

private:
    void fitViewport();
};

} // namespace ll
