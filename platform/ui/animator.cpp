/*
 * Turns the animator's scene lists into a running state machine and back into JSON. Each list is
 * parsed into a temporary vector, moved into its field and then checked against the lists already
 * loaded. At run time awake picks the first state and update hands the frame time to advance,
 * which takes at most one transition, fires the events passed and writes the tracks to their
 * targets. Two indexes tie the data together: current_ points into states.items, and values_ runs
 * parallel to parameters.items, so ensureValues must run before values_ is indexed.
 */
#include "platform/ui/animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/time/time.h"
#include "platform/ui/binding.h"

namespace ll {
namespace {

// Context for the field loads in apply. Track values are numbers, booleans or arrays, so there is
// no path to look up and resolve gives an empty object for whatever it is asked.
class NoPaths : public LoadContext {
public:
    SceneObject resolve(const std::string&) const override { return {}; }
};

template <class T>
std::string ownerPath(const AnimatorList<T>& l) {
    return (l.owner && l.owner->object()) ? l.owner->object().path() : std::string();
}

} // namespace

using animjson::checkKeys;
using animjson::readBool;
using animjson::readName;
using animjson::readNumber;

// --- scene-file lists ---------------------------------------------------------------------------

bool loadAnimatorList(AnimatorList<AnimatorParameter>& out, const Json& j, const LoadContext&, std::string& err) {
    if (!j.is_array()) { err = "expected an array of parameters"; return false; }
    std::vector<AnimatorParameter> items;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string what = "parameter " + std::to_string(i);
        AnimatorParameter p;
        if (j[i].is_string()) {
            // A bare text is the short form: "isShowing" alone declares that parameter with a
            // starting value of false.
            p.name = j[i].get<std::string>();
        } else {
            if (!checkKeys(j[i], {"name", "value"}, what, err)) return false;
            // A name that is not a text is left empty here, so the check below reports it as
            // missing.
            if (j[i].contains("name") && j[i]["name"].is_string()) p.name = j[i]["name"].get<std::string>();
            if (!readBool(j[i], "value", p.defaultValue, what, err)) return false;
        }
        if (p.name.empty()) { err = what + " has no name"; return false; }
        // Lookups by name return the first match, so a second parameter with the same name could
        // never be reached.
        for (const auto& q : items)
            if (q.name == p.name) { err = "parameter " + p.name + " is given twice"; return false; }
        items.push_back(std::move(p));
    }
    // The list is replaced only when every item has parsed, so a malformed entry leaves the
    // previous one untouched. A failure in the check that follows leaves the new list in place.
    out.items = std::move(items);
    out.loaded = true;
    return !out.owner || out.owner->checkDefinition(err, true);
}

bool loadAnimatorList(AnimatorList<AnimatorState>& out, const Json& j, const LoadContext& ctx, std::string& err) {
    if (!j.is_array()) { err = "expected an array of states"; return false; }
    const SceneObject self = out.owner ? out.owner->object() : SceneObject();
    std::vector<AnimatorState> items;
    for (size_t i = 0; i < j.size(); ++i) {
        AnimatorState s;
        std::string what = "state " + std::to_string(i);
        if (!checkKeys(j[i], {"name", "speed", "clip"}, what, err)) return false;
        if (!readName(j[i], "name", s.name, what, err)) return false;
        what = "state " + s.name;
        // fromAny() takes the text "Any" as a wildcard, so a transition could not name such a
        // state as its one source.
        if (s.name == "Any") { err = what + ": \"Any\" is kept for transitions from every state"; return false; }
        for (const auto& q : items)
            if (q.name == s.name) { err = what + " is given twice"; return false; }
        if (!readNumber(j[i], "speed", s.speed, what, err)) return false;
        // Playback only looks for the end of the clip, so time must not run backwards. Zero is
        // accepted: a clip with a length then stays at its start and does not reach its end.
        if (s.speed < 0.0f) { err = what + ": speed must not be negative"; return false; }
        if (j[i].contains("clip") && !loadAnimationClip(s.clip, j[i]["clip"], self, ctx, err)) {
            err = what + ": " + err;
            return false;
        }
        items.push_back(std::move(s));
    }
    out.items = std::move(items);
    out.loaded = true;
    return !out.owner || out.owner->checkDefinition(err, true);
}

bool loadAnimatorList(AnimatorList<AnimatorTransition>& out, const Json& j, const LoadContext&, std::string& err) {
    if (!j.is_array()) { err = "expected an array of transitions"; return false; }
    std::vector<AnimatorTransition> items;
    for (size_t i = 0; i < j.size(); ++i) {
        AnimatorTransition t;
        const std::string what = "transition " + std::to_string(i);
        if (!checkKeys(j[i], {"from", "to", "param", "value", "atEnd"}, what, err)) return false;
        if (j[i].contains("from")) {
            if (!readName(j[i], "from", t.from, what, err)) return false;
        } else {
            t.from = "Any";
        }
        if (!readName(j[i], "to", t.to, what, err)) return false;
        if (j[i].contains("param") && !readName(j[i], "param", t.parameter, what, err)) return false;
        if (!readBool(j[i], "value", t.value, what, err) || !readBool(j[i], "atEnd", t.atEnd, what, err)) return false;
        // With neither condition the transition would hold at once, and its source state would be
        // left on the next advance.
        if (t.parameter.empty() && !t.atEnd) { err = what + " needs a \"param\" or \"atEnd\": true"; return false; }
        if (t.parameter.empty() && j[i].contains("value")) { err = what + ": \"value\" without a \"param\""; return false; }
        items.push_back(std::move(t));
    }
    out.items = std::move(items);
    out.loaded = true;
    return !out.owner || out.owner->checkDefinition(err, true);
}

// What the animator holds now ("value") beside the scene's starting value ("default"): a dump taken
// during play shows the live pair, not the designer's defaults.
void saveAnimatorList(const AnimatorList<AnimatorParameter>& v, Json& out) {
    Json a = Json::array();
    // Without an owner there are no live values, so the default is written under both keys.
    for (const auto& p : v.items)
        a.push_back({{"name", p.name}, {"value", v.owner ? v.owner->getBool(p.name) : p.defaultValue}, {"default", p.defaultValue}});
    out = std::move(a);
}

void saveAnimatorList(const AnimatorList<AnimatorState>& v, Json& out) {
    Json a = Json::array();
    for (const auto& s : v.items)
        a.push_back({{"name", s.name}, {"speed", s.speed}, {"clip", saveAnimationClip(s.clip)}});
    out = std::move(a);
}

void saveAnimatorList(const AnimatorList<AnimatorTransition>& v, Json& out) {
    Json a = Json::array();
    for (const auto& t : v.items) {
        Json j{{"from", t.fromAny() ? std::string("Any") : t.from}, {"to", t.to}};
        // "value" goes out only together with "param", because the loader refuses it alone.
        if (!t.parameter.empty()) {
            j["param"] = t.parameter;
            j["value"] = t.value;
        }
        if (t.atEnd) j["atEnd"] = true;
        a.push_back(j);
    }
    out = std::move(a);
}

// --- the component ------------------------------------------------------------------------------

Animator::Animator() {
    // Each list keeps a plain pointer to this animator, so a member-by-member copy of the lists
    // would still point at the original.
    parameters.owner = this;
    states.owner = this;
    transitions.owner = this;
}

void Animator::reflect(TypeBuilder<Animator>& t) {
    // setTrue and setFalse need just a parameter name, so an event with its single "arg" can call
    // them. An event can also call play, which is why advance looks at current_ again after
    // firing.
    t.field("parameters", &Animator::parameters)
        .field("states", &Animator::states)
        .field("transitions", &Animator::transitions)
        .field("unscaledTime", &Animator::unscaledTime)
        .property<std::string>("state", [](const Animator& a) { return a.currentState(); })
        .method("play", &Animator::play)
        .method("setTrue", &Animator::setTrue)
        .method("setFalse", &Animator::setFalse);
}

// While loading, the lists may come in either order, so names are checked only against lists
// already given. With transitions read before states, an unknown state name is reported when the
// states arrive. The full check in awake also catches a list that was never given.
bool Animator::checkDefinition(std::string& err, bool loadedOnly) const {
    const bool checkStates = !loadedOnly || states.loaded;
    const bool checkParams = !loadedOnly || parameters.loaded;
    if (loadedOnly && !transitions.loaded) return true;
    for (size_t i = 0; i < transitions.items.size(); ++i) {
        const AnimatorTransition& t = transitions.items[i];
        const std::string what = "transition " + std::to_string(i) + " (" + (t.fromAny() ? "Any" : t.from) + " -> " + t.to + ")";
        if (checkStates) {
            if (stateIndex(t.to) < 0) { err = what + ": no state named " + t.to; return false; }
            if (!t.fromAny() && stateIndex(t.from) < 0) { err = what + ": no state named " + t.from; return false; }
        }
        if (checkParams && !t.parameter.empty() && parameterIndex(t.parameter) < 0) {
            err = what + ": no parameter named " + t.parameter;
            return false;
        }
    }
    return true;
}

int Animator::stateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.items.size(); ++i)
        if (states.items[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::parameterIndex(const std::string& name) const {
    for (size_t i = 0; i < parameters.items.size(); ++i)
        if (parameters.items[i].name == name) return static_cast<int>(i);
    return -1;
}

// Fills values_ from the defaults on first use, or again when the number of parameters has
// changed, which resets all of them. It is const, with mutable members, because getBool and the
// dump may be the first to need the values.
void Animator::ensureValues() const {
    if (valuesReady_ && values_.size() == parameters.items.size()) return;
    values_.clear();
    for (const auto& p : parameters.items) values_.push_back(p.defaultValue ? 1 : 0);
    valuesReady_ = true;
}

bool Animator::hasParameter(const std::string& name) const { return parameterIndex(name) >= 0; }

// Only stores the value; transitions read it at the next advance. A parameter set to true and back
// to false between two advances therefore triggers nothing.
void Animator::setBool(const std::string& name, bool value) {
    const int i = parameterIndex(name);
    if (i < 0) {
        Log::error("Animator on " + object().path() + ": no parameter named \"" + name + "\"");
        return;
    }
    ensureValues();
    values_[static_cast<size_t>(i)] = value ? 1 : 0;
}

bool Animator::getBool(const std::string& name) const {
    const int i = parameterIndex(name);
    if (i < 0) {
        Log::error("Animator on " + object().path() + ": no parameter named \"" + name + "\"");
        return false;
    }
    ensureValues();
    return values_[static_cast<size_t>(i)] != 0;
}

// Returns a reference into states.items, valid only until that list is replaced. The static empty
// string gives the no-state case something lasting to refer to.
const std::string& Animator::currentState() const {
    static const std::string kNone;
    return current_ >= 0 ? states.items[static_cast<size_t>(current_)].name : kNone;
}

// Ignores transitions and restarts the state if it is already playing. Nothing is applied until
// the next advance, which tests transitions first and may leave the state again at once.
void Animator::play(const std::string& state) {
    const int i = stateIndex(state);
    if (i < 0) {
        Log::error("Animator on " + object().path() + ": no state named \"" + state + "\"");
        return;
    }
    enter(i);
}

// Resets everything tied to the clip: freshState_ lets events at time 0 fire, and clearing
// finished_ makes "atEnd" wait for the new clip instead of the old one.
void Animator::enter(int state) {
    current_ = state;
    time_ = 0.0f;
    freshState_ = true;
    finished_ = false;
}

void Animator::awake() {
    ensureValues();
    std::string err;
    // A bad definition is logged but does not stop the animator: advance passes over transitions
    // whose state or parameter is unknown.
    if (!checkDefinition(err)) Log::error("Animator on " + object().path() + ": " + err);
    // A state chosen by play before awake is kept.
    if (current_ < 0 && !states.items.empty()) enter(0);
}

void Animator::update() { advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void Animator::advance(float seconds) {
    if (current_ < 0) return;
    ensureValues();
    // One transition a frame: those from any state first (never into the state playing).
    auto holds = [&](const AnimatorTransition& t) {
        if (!t.parameter.empty()) {
            const int p = parameterIndex(t.parameter);
            if (p < 0 || (values_[static_cast<size_t>(p)] != 0) != t.value) return false;
        }
        // finished_ still describes earlier advances here, as the clip moves further down. A clip
        // that ends in this frame is left in the next one at the earliest.
        return !t.atEnd || finished_;
    };
    int next = -1;
    for (const auto& t : transitions.items) {
        if (!t.fromAny()) continue;
        const int to = stateIndex(t.to);
        // Parameters are not cleared when a transition is taken. Without the test against
        // current_, a parameter left true would restart the state every frame and hold its clip at
        // the start.
        if (to >= 0 && to != current_ && holds(t)) { next = to; break; }
    }
    if (next < 0) {
        const std::string& here = states.items[static_cast<size_t>(current_)].name;
        for (const auto& t : transitions.items) {
            // A transition from a named state may lead back to the same state, which restarts it.
            // The first one in the list that holds wins.
            if (t.fromAny() || t.from != here) continue;
            const int to = stateIndex(t.to);
            if (to >= 0 && holds(t)) { next = to; break; }
        }
    }
    if (next >= 0) enter(next);

    const int playing = current_;
    const AnimatorState& s = states.items[static_cast<size_t>(playing)];
    const float length = s.clip.length;
    // Negative frame time counts as zero. At speed 2, a frame of 0.1 seconds moves the clip by
    // 0.2.
    float remaining = std::max(0.0f, seconds) * s.speed;
    // A clip without length ends at once: events at time 0 fire on the first pass only, and
    // "atEnd" can hold from the next advance.
    if (length <= 0.0f) {
        fireEvents(s, 0.0f, 0.0f, freshState_);
        freshState_ = false;
        finished_ = true;
    } else {
        // A long frame on a looping clip plays at most a few loops' worth of events.
        for (int loops = 0; loops < 16; ++loops) {
            // Example with length 1, time_ 0.8 and 0.5 remaining: the end would be 1.3, so a
            // looping clip fires events up to 1, wraps with 0.3 left, and the second pass fires
            // from 0 to 0.3. A clip that does not loop stops at 1 and stays there. Time left after
            // 16 passes is dropped.
            const float end = time_ + remaining;
            if (end < length || !s.clip.loop) {
                const float stop = std::min(end, length);
                fireEvents(s, time_, stop, freshState_);
                // From here time_ and the flags belong to the state that enter set up. Writing
                // them would lose its start events, so this returns, and the new state's tracks
                // are first applied by the next advance.
                if (current_ != playing) return;   // an event changed the state
                freshState_ = false;
                time_ = stop;
                if (stop >= length) finished_ = true;
                break;
            }
            fireEvents(s, time_, length, freshState_);
            if (current_ != playing) return;
            remaining -= length - time_;
            time_ = 0.0f;
            freshState_ = true;
            // Stays set until another enter, so "atEnd" on a looping clip can hold at any time
            // after the first full pass.
            finished_ = true;
            if (remaining <= 0.0f) break;
        }
    }
    // Runs after the events, so a track overrides what an event has just written to the same
    // property.
    apply(s, time_);
}

void Animator::fireEvents(const AnimatorState& s, float from, float to, bool includeFrom) {
    for (const AnimationEvent& e : s.clip.events) {
        // The start is left out and the end included, so touching spans fire an event once: one at
        // 0.2 fires in the span 0.1 to 0.2 and not in 0.2 to 0.3. includeFrom adds the start for a
        // fresh pass, or events at time 0 would be missed.
        const bool inside = (e.time > from || (includeFrom && e.time >= from)) && e.time <= to;
        if (!inside) continue;
        if (ui::callOnObject(object(), e.type, e.method, e.arg) == 0)
            Log::error("Animator on " + object().path() + ": no component has the event method " + e.method);
    }
}

// Writes every track on each call, even after the clip has ended, so other code cannot hold a
// different value in an animated property while the state plays.
void Animator::apply(const AnimatorState& s, float t) {
    static const NoPaths kNoPaths;
    for (const AnimationTrack& track : s.clip.tracks) {
        SceneObject target = track.target ? track.target : object();
        if (!target) continue;
        const Vec4 v = sampleTrack(track, t);
        switch (track.kind) {
            case AnimationTrack::Target::Active:
                // Calls setActive only when the flag really changes.
                if (target.activeSelf() != (v.x > 0.5f)) target.setActive(v.x > 0.5f);
                break;
            case AnimationTrack::Target::LocalPosition:
                target.setLocalPosition(Vec3(v.x, v.y, v.z));
                break;
            case AnimationTrack::Target::Field: {
                Component* c = track.type ? target.getComponent(*track.type) : nullptr;
                if (!c) break;
                Json j;
                if (track.element >= 0) {
                    // Reads the whole vector and replaces one element, so the others keep their
                    // current values: element 1 of [10, 20] with v.x at 5 gives [10, 5]. The
                    // sampled number is in v.x whichever element is animated.
                    j = track.field->save(c);
                    if (!j.is_array() || static_cast<int>(j.size()) <= track.element) break;
                    j[static_cast<size_t>(track.element)] = v.x;
                } else if (track.field->kind == "int") {
                    // Keys are stored as floats, so a whole-number field gets the nearest integer,
                    // not a truncated one.
                    j = static_cast<int64_t>(std::lround(v.x));
                } else {
                    j = trackValueToJson(track, v);
                }
                std::string err;
                track.field->load(c, j, kNoPaths, err);
                break;
            }
        }
    }
}

} // namespace ll
