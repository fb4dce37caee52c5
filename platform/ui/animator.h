#pragma once
// Animator: a small animation state machine driven by boolean parameters.
//
// Scene form (all parts optional; the first state is the entry state):
//   { "type": "Animator",
//     "parameters": [ {"name": "isShowing", "value": false}, {"name": "isHidding"} ],
//     "states": [
//       { "name": "Hidden" },
//       { "name": "Showing", "speed": 1, "clip": {
//           "length": 0.4, "loop": false,
//           "tracks": [
//             { "target": "/Canvas/Chooser", "property": "RectTransform.anchoredPosition",
//               "from": [0, -300], "to": [0, 0] },
//             { "property": "Image.color.a", "keys": [ {"time": 0, "value": 0}, {"time": 0.2, "value": 1} ] },
//             { "target": "/Canvas/Chooser/Close", "property": "active", "keys": [ {"time": 0.4, "value": true} ] } ],
//           "events": [ {"time": 0.4, "method": "onShown"} ] } } ],
//     "transitions": [
//       { "from": "Any", "to": "Showing", "param": "isShowing", "value": true },
//       { "from": "Showing", "to": "Shown", "atEnd": true } ] }
//
// A state's "clip" (its tracks and events) is read by animation_clip.h, which describes its form.
//
// Each frame (scaled time unless `unscaledTime`): the first transition whose condition holds
// is taken ("Any" transitions first, never into the state already playing; a transition with
// "atEnd" also waits for the end of the clip), then the clip advances, events passed over fire,
// and the tracks are applied.
//
// Switching the object off and on again keeps everything: the parameters, the state and the time
// into its clip (a cutscene that hides a canvas finds its panels as it left them). Only a new load
// of the scene starts from the parameters' scene values and the first state. A dump shows each
// parameter's value now beside its scene value ("default").
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/ui/animation_clip.h"

namespace ll {

class Animator;

struct AnimatorParameter {
    std::string name;
    bool defaultValue = false;
};

struct AnimatorState {
    std::string name;
    float speed = 1.0f;
    AnimationClip clip;
};

struct AnimatorTransition {
    std::string from;        // "Any" (or empty): from every state
    std::string to;
    std::string parameter;   // empty: no parameter condition (then "atEnd" must be set)
    bool value = true;
    bool atEnd = false;
    bool fromAny() const { return from.empty() || from == "Any"; }
};

// A list field of the Animator that knows its owner, so that loading can check it against the
// owner's object and the other lists.
template <class T>
struct AnimatorList {
    Animator* owner = nullptr;
    std::vector<T> items;
    bool loaded = false;   // given by the scene file
};

class Animator : public Component {
    LL_COMPONENT(Animator)
public:
    AnimatorList<AnimatorParameter> parameters;
    AnimatorList<AnimatorState> states;
    AnimatorList<AnimatorTransition> transitions;
    // Runs on real time instead of scaled time (panels that animate while the game is frozen).
    bool unscaledTime = false;

    Animator();
    static void reflect(TypeBuilder<Animator>& t);

    // An unknown parameter name is logged as an error and ignored.
    void setBool(const std::string& name, bool value);
    // False (and logged) for an unknown name.
    bool getBool(const std::string& name) const;
    bool hasParameter(const std::string& name) const;
    void setTrue(const std::string& name) { setBool(name, true); }
    void setFalse(const std::string& name) { setBool(name, false); }

    // Name of the state playing; empty when there are no states.
    const std::string& currentState() const;
    // Seconds into the current state's clip (already scaled by the state's speed).
    float stateTime() const { return time_; }
    // Jumps to a state now, from its beginning (unknown names are logged).
    void play(const std::string& state);
    // Advances by `seconds` as a frame would (the frame step calls it with the frame time).
    void advance(float seconds);

    void awake() override;
    void update() override;

    // Checks the lists against each other (transitions name known states and parameters).
    // `loadedOnly` skips lists that the scene file has not given (yet), while loading.
    bool checkDefinition(std::string& err, bool loadedOnly = false) const;

private:
    void ensureValues() const;
    int stateIndex(const std::string& name) const;
    int parameterIndex(const std::string& name) const;
    void enter(int state);
    void apply(const AnimatorState& s, float t);
    void fireEvents(const AnimatorState& s, float from, float to, bool includeFrom);

    mutable std::vector<char> values_;
    mutable bool valuesReady_ = false;
    int current_ = -1;
    float time_ = 0.0f;
    bool freshState_ = false;   // events at the clip's start have not fired yet
    bool finished_ = false;     // the clip has reached its end at least once
};

bool loadAnimatorList(AnimatorList<AnimatorParameter>& out, const Json& j, const LoadContext& ctx, std::string& err);
bool loadAnimatorList(AnimatorList<AnimatorState>& out, const Json& j, const LoadContext& ctx, std::string& err);
bool loadAnimatorList(AnimatorList<AnimatorTransition>& out, const Json& j, const LoadContext& ctx, std::string& err);
void saveAnimatorList(const AnimatorList<AnimatorParameter>& v, Json& out);
void saveAnimatorList(const AnimatorList<AnimatorState>& v, Json& out);
void saveAnimatorList(const AnimatorList<AnimatorTransition>& v, Json& out);

template <class T>
struct FieldTraits<AnimatorList<T>> {
    static constexpr const char* kind = "array";
    static bool fromJson(AnimatorList<T>& out, const Json& j, const LoadContext& ctx, std::string& err) {
        return loadAnimatorList(out, j, ctx, err);
    }
    static void toJson(const AnimatorList<T>& v, Json& out) { saveAnimatorList(v, out); }
    static bool fromValue(AnimatorList<T>&, const Value&, std::string& err) {
        err = "animator definitions cannot be set from text";
        return false;
    }
    static Value toValue(const AnimatorList<T>& v) { return static_cast<int64_t>(v.items.size()); }
};

} // namespace ll
