#include "platform/render/ui_model_view.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"

namespace ll {

void UiModelView::reflect(TypeBuilder<UiModelView>& t) {
    t.field("frame", &UiModelView::frame).field("model", &UiModelView::model).field("turnSpeed", &UiModelView::turnSpeed);
}

void UiModelView::start() { fitViewport(); }

void UiModelView::lateUpdate() {
    if (model && turnSpeed != 0.0f) {
        const Quat turn = glm::angleAxis(glm::radians(turnSpeed * Time::deltaTime()), Vec3(0.0f, 1.0f, 0.0f));
        model.setLocalRotation(glm::normalize(turn * model.localRotation()));
    }
    fitViewport();
}

void UiModelView::fitViewport() {
    Camera* camera = object().getComponent<Camera>();
    if (!camera) return;
    const auto r = ui::screenRectOf(frame);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (!r || r->width <= 0.0f || r->height <= 0.0f) {
        camera->viewport = Vec4(0.0f);   // nothing to show it in: draws nothing
        return;
    }
    // Viewport units have their origin at the bottom-left; a partial viewport never counts as
    // the main view, however large the rectangle.
    camera->viewport = Vec4(r->x / w, (h - r->y - r->height) / h, std::min(r->width / w, 0.998f), r->height / h);
}

} // namespace ll
