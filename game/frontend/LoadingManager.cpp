#include "game/frontend/LoadingManager.h"

#include "platform/core/scene_manager.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"

namespace ll {

void LoadingManager::reflect(TypeBuilder<LoadingManager>& t) {
    t.field("Music", &LoadingManager::Music)
        .field("loadingText", &LoadingManager::loadingText)
        .field("LevelName", &LoadingManager::LevelName)
        .field("loadingSlider", &LoadingManager::loadingSlider)
        .property<float>("progress", [](const LoadingManager& m) { return m.progress(); })
        .property<bool>("loading", [](const LoadingManager& m) { return m.asyncOper != nullptr; })
        .method("startLoading", &LoadingManager::startLoading)
        .method("AlmostReady", &LoadingManager::AlmostReady)
        .method("ActivateScene", &LoadingManager::ActivateScene);
}

TimedRoutine LoadingManager::loadRoutine() {
    std::shared_ptr<AsyncLoad> load = SceneManager::loadSceneAsync(LevelName);
    if (!load) co_return;   // the scene manager has reported the unknown name
    // Set only after the null check, so an unknown name leaves the display on the previous load.
    asyncOper = load;
    loads_.push_back(load);
    // Held until this panel's next frame step lets it in.
    load->setAllowSceneActivation(false);
    co_await load;
}

void LoadingManager::start() {
    // Scene-construction faults, named once; the load still runs without its display.
    if (!loadingSlider) reportMissing("loadingSlider");
    if (!loadingText) reportMissing("loadingText");
    if (LevelName.empty()) reportMissing("LevelName");
    startLoading();
    // Already gone when another scene's music took over; nothing left to stop then.
    if (Music) Music.destroy();
}

void LoadingManager::startLoading() { startRoutine(loadRoutine()); }

void LoadingManager::update() {
    if (!asyncOper) return;
    showProgress(asyncOper->progress());
    ActivateScene();
}

void LoadingManager::showProgress(float value) {
    if (loadingSlider) loadingSlider->setValue(value);
    // The comparison is strict: a value equal to the threshold leaves the text alone, a slightly
    // larger one changes it.
    if (value > kAlmostReadyProgress) AlmostReady();
}

float LoadingManager::progress() const { return asyncOper ? asyncOper->progress() : 0.0f; }

void LoadingManager::AlmostReady() {
    if (loadingText) loadingText->setText(kAlmostReadyText);
}

void LoadingManager::ActivateScene() {
    for (auto& load : loads_)
        if (!load->isDone()) load->setAllowSceneActivation(true);
    // Erasing waits until the loop is over, since removing entries inside it would invalidate its
    // iterators. A finished load can still be read through asyncOper.
    std::erase_if(loads_, [](const std::shared_ptr<AsyncLoad>& l) { return l->isDone(); });
}

} // namespace ll
