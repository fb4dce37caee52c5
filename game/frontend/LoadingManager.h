#pragma once
// LoadingManager: the loading panel. When the panel first shows, the gameplay scene starts loading
// in the background and the menu music stops; every frame the bar follows the load's progress,
// the text turns to "Almost Ready" past 0.8, and the activation hold is released, so the gameplay
// scene replaces the menu as soon as it is built while the menu keeps drawing until then.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/time/routine.h"

namespace ll {

class AsyncLoad;
class Slider;
class TextLabel;

class LoadingManager : public Component {
    LL_COMPONENT(LoadingManager)
public:
    static constexpr const char* kAlmostReadyText = "Almost Ready";
    // Progress above this shows `kAlmostReadyText`.
    static constexpr float kAlmostReadyProgress = 0.8f;

    // --- designer fields -------------------------------------------------------------------------
    // This scene's menu music object, stopped when loading starts.
    SceneObject Music;
    Ref<TextLabel> loadingText;
    // The scene to load: the gameplay scene.
    std::string LevelName;
    Ref<Slider> loadingSlider;

    // --- set by code -------------------------------------------------------------------------------
    // The load in progress (the latest one); none until loading starts.
    std::shared_ptr<AsyncLoad> asyncOper;

    static void reflect(TypeBuilder<LoadingManager>& t);

    // First frame (the panel's first showing): starts the load, then stops the menu music.
    void start() override;
    // Shows the progress and lets the loaded scene in.
    void update() override;

    // Starts loading once more (a button).
    void startLoading();
    void AlmostReady();
    // Releases the activation hold.
    void ActivateScene();

    // The per-frame display for a load at `progress`: bar value, and the text past 0.8.
    void showProgress(float progress);
    // The progress of `asyncOper`, 0 before any load.
    float progress() const;

private:
    TimedRoutine loadRoutine();
    // Every load this panel started. Each one's hold is released every frame, so that a load
    // superseded by `startLoading` is never left waiting for an activation that would not come.
    std::vector<std::shared_ptr<AsyncLoad>> loads_;
};

} // namespace ll
