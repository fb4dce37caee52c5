#include "platform/ui/animator.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/time/time.h"
#include "platform/ui/binding.h"

namespace ll {
namespace {

class NoPaths : public LoadContext {
public:
    SceneObject resolve(const std::string&) const override { return {}; }
};

bool checkKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& what, std::string& err) {
    if (!j.is_object()) { err = what + " must be a JSON object"; return false; }
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = it.key() == "comment";
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) { err = "unknown key \"" + it.key() + "\" in " + what; return false; }
    }
    return true;
}

bool readNumber(const Json& j, const char* key, float& out, const std::string& what, std::string& err) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) { err = what + ": \"" + key + "\" must be a number"; return false; }
    out = j[key].get<float>();
    if (!std::isfinite(out)) { err = what + ": \"" + key + "\" out of range"; return false; }
    return true;
}

bool readBool(const Json& j, const char* key, bool& out, const std::string& what, std::string& err) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) { err = what + ": \"" + key + "\" must be true or false"; return false; }
    out = j[key].get<bool>();
    return true;
}

bool readName(const Json& j, const char* key, std::string& out, const std::string& what, std::string& err) {
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty()) {
        err = what + " without a \"" + key + "\" text";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

int elementIndex(const std::string& e) {
    if (e == "x" || e == "r") return 0;
    if (e == "y" || e == "g") return 1;
    if (e == "z" || e == "b") return 2;
    if (e == "w" || e == "a") return 3;
    return -1;
}

int vectorDims(const std::string& kind) {
    if (kind == "vec2") return 2;
    if (kind == "vec3") return 3;
    if (kind == "vec4") return 4;
    return 0;
}

// Works out what a track's "property" designates on its target.
bool resolveProperty(AnimationTrack& t, std::string& err) {
    const std::string& p = t.property;
    if (p == "active") {
        t.kind = AnimationTrack::Target::Active;
        t.dims = 1;
        t.stepped = true;
        return true;
    }
    if (p == "localPosition") {
        t.kind = AnimationTrack::Target::LocalPosition;
        t.dims = 3;
        return true;
    }
    const size_t dot = p.find('.');
    if (dot == std::string::npos) {
        err = "property " + p + ": expected active, localPosition or Type.field";
        return false;
    }
    const std::string typeName = p.substr(0, dot);
    std::string fieldName = p.substr(dot + 1);
    std::string element;
    if (const size_t dot2 = fieldName.find('.'); dot2 != std::string::npos) {
        element = fieldName.substr(dot2 + 1);
        fieldName = fieldName.substr(0, dot2);
    }
    t.kind = AnimationTrack::Target::Field;
    t.type = TypeRegistry::instance().find(typeName);
    if (!t.type) { err = "property " + p + ": unknown component type " + typeName; return false; }
    if (t.target && !t.target.getComponent(*t.type)) {
        err = "property " + p + ": object " + t.target.path() + " has no " + typeName;
        return false;
    }
    t.field = t.type->field(fieldName);
    if (!t.field || t.field->isStatic || !t.field->load || !t.field->save) {
        err = "property " + p + ": " + typeName + " has no field " + fieldName + " that can be animated";
        return false;
    }
    const std::string& kind = t.field->kind;
    const int vd = vectorDims(kind);
    if (!element.empty()) {
        const int e = elementIndex(element);
        if (vd == 0 || e < 0 || e >= vd) {
            err = "property " + p + ": " + fieldName + " has no element " + element;
            return false;
        }
        t.element = e;
        t.dims = 1;
        return true;
    }
    if (vd > 0) {
        t.dims = vd;
    } else if (kind == "float") {
        t.dims = 1;
    } else if (kind == "int" || kind == "bool") {
        t.dims = 1;
        t.stepped = true;
    } else {
        err = "property " + p + ": a field of kind " + kind + " cannot be animated";
        return false;
    }
    return true;
}

bool isBoolTrack(const AnimationTrack& t) {
    return t.kind == AnimationTrack::Target::Active || (t.field && t.field->kind == "bool" && t.element < 0);
}

bool readKeyValue(const AnimationTrack& t, const Json& v, Vec4& out, std::string& err) {
    out = Vec4(0.0f);
    if (isBoolTrack(t)) {
        if (!v.is_boolean()) { err = "expected true or false"; return false; }
        out.x = v.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    if (t.dims == 1) {
        if (!v.is_number()) { err = "expected a number"; return false; }
        out.x = v.get<float>();
        return true;
    }
    if (!v.is_array() || static_cast<int>(v.size()) != t.dims) {
        err = "expected an array of " + std::to_string(t.dims) + " numbers";
        return false;
    }
    for (int i = 0; i < t.dims; ++i) {
        if (!v[i].is_number()) { err = "expected an array of " + std::to_string(t.dims) + " numbers"; return false; }
        out[i] = v[i].get<float>();
    }
    return true;
}

Json keyValueToJson(const AnimationTrack& t, const Vec4& v) {
    if (isBoolTrack(t)) return v.x > 0.5f;
    if (t.dims == 1) return v.x;
    Json a = Json::array();
    for (int i = 0; i < t.dims; ++i) a.push_back(v[i]);
    return a;
}

bool loadTrack(AnimationTrack& t, const Json& j, SceneObject self, float clipLength, bool lengthGiven,
               const LoadContext& ctx, std::string& err) {
    if (!checkKeys(j, {"target", "property", "keys", "from", "to", "start", "end"}, "a track", err)) return false;
    if (j.contains("target") && !j["target"].is_null()) {
        if (!j["target"].is_string()) { err = "track target must be an object path"; return false; }
        const std::string path = j["target"].get<std::string>();
        t.target = ctx.resolve(path);
        if (!t.target) { err = "track: no object at path " + path; return false; }
    } else {
        t.target = self;
    }
    if (!readName(j, "property", t.property, "a track", err)) return false;
    if (!resolveProperty(t, err)) return false;
    const std::string what = "track " + t.property;
    const bool hasKeys = j.contains("keys");
    const bool hasFromTo = j.contains("from") || j.contains("to");
    if (hasKeys == hasFromTo) { err = what + ": give either \"keys\" or \"from\" and \"to\""; return false; }
    if (hasKeys) {
        if (!j["keys"].is_array() || j["keys"].empty()) { err = what + ": \"keys\" must be a non-empty array"; return false; }
        for (size_t i = 0; i < j["keys"].size(); ++i) {
            const Json& k = j["keys"][i];
            const std::string kw = what + " key " + std::to_string(i);
            if (!checkKeys(k, {"time", "value"}, kw, err)) return false;
            AnimationKey key;
            if (!k.contains("time") || !k.contains("value")) { err = kw + ": needs \"time\" and \"value\""; return false; }
            if (!readNumber(k, "time", key.time, kw, err)) return false;
            if (key.time < 0.0f) { err = kw + ": time must not be negative"; return false; }
            if (!t.keys.empty() && key.time < t.keys.back().time) { err = kw + ": keys must be in time order"; return false; }
            if (!readKeyValue(t, k["value"], key.value, err)) { err = kw + ": " + err; return false; }
            t.keys.push_back(key);
        }
    } else {
        if (!j.contains("from") || !j.contains("to")) { err = what + ": needs both \"from\" and \"to\""; return false; }
        AnimationKey a, b;
        a.time = 0.0f;
        b.time = clipLength;
        if (!readNumber(j, "start", a.time, what, err) || !readNumber(j, "end", b.time, what, err)) return false;
        if (!j.contains("end") && !lengthGiven) { err = what + ": \"from\"/\"to\" needs the clip's \"length\" or an \"end\""; return false; }
        if (a.time < 0.0f || b.time < a.time) { err = what + ": needs 0 <= start <= end"; return false; }
        if (!readKeyValue(t, j["from"], a.value, err)) { err = what + " from: " + err; return false; }
        if (!readKeyValue(t, j["to"], b.value, err)) { err = what + " to: " + err; return false; }
        t.keys = {a, b};
    }
    return true;
}

bool loadEvent(AnimationEvent& e, const Json& j, SceneObject self, std::string& err) {
    if (!checkKeys(j, {"time", "method", "type", "arg"}, "an event", err)) return false;
    if (!readName(j, "method", e.method, "an event", err)) return false;
    const std::string what = "event " + e.method;
    if (!j.contains("time")) { err = what + ": needs a \"time\""; return false; }
    if (!readNumber(j, "time", e.time, what, err)) return false;
    if (e.time < 0.0f) { err = what + ": time must not be negative"; return false; }
    if (j.contains("type")) {
        if (!readName(j, "type", e.type, what, err)) return false;
        const TypeInfo* t = TypeRegistry::instance().find(e.type);
        if (!t) { err = what + ": unknown component type " + e.type; return false; }
        if (self && !self.getComponent(*t)) { err = what + ": object " + self.path() + " has no " + e.type; return false; }
    }
    // The method must exist on a component of the animator's object, taking the argument given.
    const MethodInfo* m = nullptr;
    if (self) {
        for (Component* c : self.components()) {
            if (!c->type() || (!e.type.empty() && c->type()->name != e.type)) continue;
            if ((m = c->type()->method(e.method))) break;
        }
        if (!m) {
            err = what + ": no component of " + self.path() + " has a method " + e.method;
            return false;
        }
        if (!ui::bindArgument(*m, j.contains("arg") ? &j["arg"] : nullptr, e.arg, err)) {
            err = what + ": " + err;
            return false;
        }
    } else if (j.contains("arg")) {
        e.arg = parseValueWord(j["arg"].is_string() ? j["arg"].get<std::string>() : j["arg"].dump());
    }
    return true;
}

bool loadClip(AnimationClip& c, const Json& j, SceneObject self, const LoadContext& ctx, std::string& err) {
    if (!checkKeys(j, {"length", "loop", "tracks", "events"}, "a clip", err)) return false;
    const bool lengthGiven = j.contains("length");
    if (!readNumber(j, "length", c.length, "clip", err) || !readBool(j, "loop", c.loop, "clip", err)) return false;
    if (c.length < 0.0f) { err = "clip: length must not be negative"; return false; }
    if (j.contains("tracks")) {
        if (!j["tracks"].is_array()) { err = "clip: \"tracks\" must be an array"; return false; }
        for (size_t i = 0; i < j["tracks"].size(); ++i) {
            AnimationTrack t;
            if (!loadTrack(t, j["tracks"][i], self, c.length, lengthGiven, ctx, err)) {
                err = "track " + std::to_string(i) + ": " + err;
                return false;
            }
            c.tracks.push_back(std::move(t));
        }
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) { err = "clip: \"events\" must be an array"; return false; }
        for (size_t i = 0; i < j["events"].size(); ++i) {
            AnimationEvent e;
            if (!loadEvent(e, j["events"][i], self, err)) {
                err = "event " + std::to_string(i) + ": " + err;
                return false;
            }
            c.events.push_back(std::move(e));
        }
    }
    float last = 0.0f;
    for (const auto& t : c.tracks) last = std::max(last, t.keys.back().time);
    for (const auto& e : c.events) last = std::max(last, e.time);
    if (!lengthGiven) {
        c.length = last;
    } else if (last > c.length + 1e-6f) {
        err = "clip: a key or event lies after the clip's length " + valueToString(static_cast<double>(c.length));
        return false;
    }
    return true;
}

Vec4 sample(const AnimationTrack& t, float time) {
    const auto& k = t.keys;
    if (time <= k.front().time) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    for (size_t i = 1; i < k.size(); ++i) {
        if (time < k[i].time) {
            if (t.stepped) return k[i - 1].value;
            const float span = k[i].time - k[i - 1].time;
            const float f = span > 0.0f ? (time - k[i - 1].time) / span : 1.0f;
            return k[i - 1].value + (k[i].value - k[i - 1].value) * f;
        }
    }
    return k.back().value;
}

template <class T>
std::string ownerPath(const AnimatorList<T>& l) {
    return (l.owner && l.owner->object()) ? l.owner->object().path() : std::string();
}

} // namespace

// --- scene-file lists ---------------------------------------------------------------------------

bool loadAnimatorList(AnimatorList<AnimatorParameter>& out, const Json& j, const LoadContext&, std::string& err) {
    if (!j.is_array()) { err = "expected an array of parameters"; return false; }
    std::vector<AnimatorParameter> items;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string what = "parameter " + std::to_string(i);
        AnimatorParameter p;
        if (j[i].is_string()) {
            p.name = j[i].get<std::string>();
        } else {
            if (!checkKeys(j[i], {"name", "value"}, what, err)) return false;
            if (j[i].contains("name") && j[i]["name"].is_string()) p.name = j[i]["name"].get<std::string>();
            if (!readBool(j[i], "value", p.defaultValue, what, err)) return false;
        }
        if (p.name.empty()) { err = what + " has no name"; return false; }
        for (const auto& q : items)
            if (q.name == p.name) { err = "parameter " + p.name + " is given twice"; return false; }
        items.push_back(std::move(p));
    }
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
        if (s.name == "Any") { err = what + ": \"Any\" is kept for transitions from every state"; return false; }
        for (const auto& q : items)
            if (q.name == s.name) { err = what + " is given twice"; return false; }
        if (!readNumber(j[i], "speed", s.speed, what, err)) return false;
        if (s.speed < 0.0f) { err = what + ": speed must not be negative"; return false; }
        if (j[i].contains("clip") && !loadClip(s.clip, j[i]["clip"], self, ctx, err)) {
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
Json saveAnimatorList(const AnimatorList<AnimatorParameter>& v) {
    Json a = Json::array();
    for (const auto& p : v.items)
        a.push_back({{"name", p.name}, {"value", v.owner ? v.owner->getBool(p.name) : p.defaultValue}, {"default", p.defaultValue}});
    return a;
}

Json saveAnimatorList(const AnimatorList<AnimatorState>& v) {
    Json a = Json::array();
    for (const auto& s : v.items) {
        Json clip{{"length", s.clip.length}, {"loop", s.clip.loop}};
        Json tracks = Json::array();
        for (const auto& t : s.clip.tracks) {
            Json keys = Json::array();
            for (const auto& k : t.keys) keys.push_back({{"time", k.time}, {"value", keyValueToJson(t, k.value)}});
            tracks.push_back({{"target", t.target ? Json(t.target.path()) : Json()}, {"property", t.property}, {"keys", keys}});
        }
        Json events = Json::array();
        for (const auto& e : s.clip.events) {
            Json ej{{"time", e.time}, {"method", e.method}};
            if (!e.type.empty()) ej["type"] = e.type;
            if (!std::holds_alternative<std::monostate>(e.arg)) ej["arg"] = ui::argumentToJson(e.arg);
            events.push_back(ej);
        }
        clip["tracks"] = tracks;
        clip["events"] = events;
        a.push_back({{"name", s.name}, {"speed", s.speed}, {"clip", clip}});
    }
    return a;
}

Json saveAnimatorList(const AnimatorList<AnimatorTransition>& v) {
    Json a = Json::array();
    for (const auto& t : v.items) {
        Json j{{"from", t.fromAny() ? std::string("Any") : t.from}, {"to", t.to}};
        if (!t.parameter.empty()) {
            j["param"] = t.parameter;
            j["value"] = t.value;
        }
        if (t.atEnd) j["atEnd"] = true;
        a.push_back(j);
    }
    return a;
}

// --- the component ------------------------------------------------------------------------------

Animator::Animator() {
    parameters.owner = this;
    states.owner = this;
    transitions.owner = this;
}

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("parameters", &Animator::parameters)
        .field("states", &Animator::states)
        .field("transitions", &Animator::transitions)
        .field("unscaledTime", &Animator::unscaledTime)
        .property<std::string>("state", [](const Animator& a) { return a.currentState(); })
        .method("play", &Animator::play)
        .method("setTrue", &Animator::setTrue)
        .method("setFalse", &Animator::setFalse);
}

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

void Animator::ensureValues() const {
    if (valuesReady_ && values_.size() == parameters.items.size()) return;
    values_.clear();
    for (const auto& p : parameters.items) values_.push_back(p.defaultValue ? 1 : 0);
    valuesReady_ = true;
}

bool Animator::hasParameter(const std::string& name) const { return parameterIndex(name) >= 0; }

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

const std::string& Animator::currentState() const {
    static const std::string kNone;
    return current_ >= 0 ? states.items[static_cast<size_t>(current_)].name : kNone;
}

void Animator::play(const std::string& state) {
    const int i = stateIndex(state);
    if (i < 0) {
        Log::error("Animator on " + object().path() + ": no state named \"" + state + "\"");
        return;
    }
    enter(i);
}

void Animator::enter(int state) {
    current_ = state;
    time_ = 0.0f;
    freshState_ = true;
    finished_ = false;
}

void Animator::awake() {
    ensureValues();
    std::string err;
    if (!checkDefinition(err)) Log::error("Animator on " + object().path() + ": " + err);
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
        return !t.atEnd || finished_;
    };
    int next = -1;
    for (const auto& t : transitions.items) {
        if (!t.fromAny()) continue;
        const int to = stateIndex(t.to);
        if (to >= 0 && to != current_ && holds(t)) { next = to; break; }
    }
    if (next < 0) {
        const std::string& here = states.items[static_cast<size_t>(current_)].name;
        for (const auto& t : transitions.items) {
            if (t.fromAny() || t.from != here) continue;
            const int to = stateIndex(t.to);
            if (to >= 0 && holds(t)) { next = to; break; }
        }
    }
    if (next >= 0) enter(next);

    const int playing = current_;
    const AnimatorState& s = states.items[static_cast<size_t>(playing)];
    const float length = s.clip.length;
    float remaining = std::max(0.0f, seconds) * s.speed;
    if (length <= 0.0f) {
        fireEvents(s, 0.0f, 0.0f, freshState_);
        freshState_ = false;
        finished_ = true;
    } else {
        // A long frame on a looping clip plays at most a few loops' worth of events.
        for (int loops = 0; loops < 16; ++loops) {
            const float end = time_ + remaining;
            if (end < length || !s.clip.loop) {
                const float stop = std::min(end, length);
                fireEvents(s, time_, stop, freshState_);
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
            finished_ = true;
            if (remaining <= 0.0f) break;
        }
    }
    apply(s, time_);
}

void Animator::fireEvents(const AnimatorState& s, float from, float to, bool includeFrom) {
    for (const AnimationEvent& e : s.clip.events) {
        const bool inside = (e.time > from || (includeFrom && e.time >= from)) && e.time <= to;
        if (!inside) continue;
        if (ui::callOnObject(object(), e.type, e.method, e.arg) == 0)
            Log::error("Animator on " + object().path() + ": no component has the event method " + e.method);
    }
}

void Animator::apply(const AnimatorState& s, float t) {
    static const NoPaths kNoPaths;
    for (const AnimationTrack& track : s.clip.tracks) {
        SceneObject target = track.target ? track.target : object();
        if (!target) continue;
        const Vec4 v = sample(track, t);
        switch (track.kind) {
            case AnimationTrack::Target::Active:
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
                    j = track.field->save(c);
                    if (!j.is_array() || static_cast<int>(j.size()) <= track.element) break;
                    j[static_cast<size_t>(track.element)] = v.x;
                } else if (track.field->kind == "int") {
                    j = static_cast<int64_t>(std::lround(v.x));
                } else {
                    j = keyValueToJson(track, v);
                }
                std::string err;
                track.field->load(c, j, kNoPaths, err);
                break;
            }
        }
    }
}

} // namespace ll
