#pragma once
// ScenarioProbe: an engine component for the scenario runner's own tests. Buttons and scenarios
// call its methods; it counts, logs, and reaches the engine services (scenes, time, host, store)
// the way game code does, so that a test scene can show what the runner sees.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/ui/text_label.h"

namespace ll {

class AsyncLoad;

class ScenarioProbe : public Component {
    LL_COMPONENT(ScenarioProbe)
public:
    std::string label = "probe";
    int count = 0;
    float amount = 0.0f;
    bool flag = false;
    SceneObject target;
    std::vector<SceneObject> targets;
    Ref<TextLabel> counterText;   // shows "Count N" after every change of `count`
    std::string watchKey;         // a key name whose state `keyHeld` follows every frame

    // Frame steps seen while active, and the scaled seconds they covered.
    int updates = 0;
    float elapsed = 0.0f;
    bool keyHeld = false;
    int keyPresses = 0;   // frames in which `watchKey` went down

    // Process-wide: increments of every probe since the process (or scenario) began.
    static int totalIncrements;

    static void reflect(TypeBuilder<ScenarioProbe>& t);

    void increment();
    void add(int n);
    void setAmount(float value);
    // Runs increment after `seconds` of scaled time (a DelayedCall by name).
    void incrementLater(float seconds);
    void say(const std::string& text);
    void complain(const std::string& text);
    void openLink(const std::string& url);
    void quitGame();
    void hideTarget();
    void showTarget();
    void destroyTarget();
    void keepAlive();
    void loadScene(const std::string& name);
    void loadSceneAsync(const std::string& name);
    void setTimeScale(float scale);
    void setQuality(int level);
    void setVolume(float volume);
    void saveCount();
    // Puts a NaN into one coordinate of its object's position and into its rotation, as a
    // physics step gone wrong would: the transform expectations must not match such an object.
    void spoilTransform();

    void start() override;
    void update() override;

private:
    void showCount();
    std::shared_ptr<AsyncLoad> load_;
};

} // namespace ll
