/*
 * Reads animation clips from JSON, writes them back and samples their tracks. loadAnimationClip
 * goes through tracks and then events, checking keys, targets, fields and methods at load time, so
 * a mistake is reported with its place instead of showing up during playback. The loaders return
 * false and fill err at the first problem, and each caller puts its own context in front. A
 * track's property is resolved before its values are read, because the kind and number of
 * components found there decide what a value must look like, both here and when saving.
 */
#include "platform/ui/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/ui/binding.h"

namespace ll {

namespace animjson {

// Refuses unknown keys so that a misspelt one is reported and not silently ignored. "comment" is
// accepted everywhere for notes in the data.
bool checkKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& what, std::string& err) {
    if (!j.is_object()) { err = what + " must be a JSON object"; return false; }
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = it.key() == "comment";
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) { err = "unknown key \"" + it.key() + "\" in " + what; return false; }
    }
    return true;
}

// A missing key is no error and leaves out as it was, so callers put the default there first.
bool readNumber(const Json& j, const char* key, float& out, const std::string& what, std::string& err) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) { err = what + ": \"" + key + "\" must be a number"; return false; }
    out = j[key].get<float>();
    // A valid JSON number can still be too large for a float: 1e39 becomes infinite and is refused
    // here.
    if (!std::isfinite(out)) { err = what + ": \"" + key + "\" out of range"; return false; }
    return true;
}

bool readBool(const Json& j, const char* key, bool& out, const std::string& what, std::string& err) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) { err = what + ": \"" + key + "\" must be true or false"; return false; }
    out = j[key].get<bool>();
    return true;
}

// Unlike readNumber and readBool, this treats a missing key as an error, and an empty text as
// well.
bool readName(const Json& j, const char* key, std::string& out, const std::string& what, std::string& err) {
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty()) {
        err = what + " without a \"" + key + "\" text";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

} // namespace animjson

namespace {

using animjson::checkKeys;
using animjson::readBool;
using animjson::readName;
using animjson::readNumber;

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
        // On or off has nothing in between, so the value holds until the next key.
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
    // Split at the first two dots: "Type.color.a" gives the type Type, the field color and the
    // element a. Anything after a third dot stays in the element and is refused below.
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
    // With no target object the component check is skipped; the type and field are still checked.
    if (t.target && !t.target.getComponent(*t.type)) {
        err = "property " + p + ": object " + t.target.path() + " has no " + typeName;
        return false;
    }
    t.field = t.type->field(fieldName);
    // Playing needs to write the field and saving needs its value, so both accessors are required,
    // and static fields are left out because they belong to no one component.
    if (!t.field || t.field->isStatic || !t.field->load || !t.field->save) {
        err = "property " + p + ": " + typeName + " has no field " + fieldName + " that can be animated";
        return false;
    }
    const std::string& kind = t.field->kind;
    const int vd = vectorDims(kind);
    if (!element.empty()) {
        const int e = elementIndex(element);
        // The element must exist in this vector: w has index 3 and is refused on a vec3, and a
        // plain float has no elements at all.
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
        // Whole numbers and booleans jump from key to key, as the values in between would mean
        // nothing for them.
        t.stepped = true;
    } else {
        err = "property " + p + ": a field of kind " + kind + " cannot be animated";
        return false;
    }
    return true;
}

// Decides whether values are written as true and false in JSON. Loading and saving both ask here,
// so a saved value can be read back.
bool isBoolTrack(const AnimationTrack& t) {
    return t.kind == AnimationTrack::Target::Active || (t.field && t.field->kind == "bool" && t.element < 0);
}

// Puts any kind of value into a Vec4, with unused components at zero. Booleans become 1 or 0 in x.
// The message in err names no place; loadTrack adds it.
bool readKeyValue(const AnimationTrack& t, const Json& v, Vec4& out, std::string& err) {
    out = Vec4(0.0f);
    if (isBoolTrack(t)) {
        if (!v.is_boolean()) { err = "expected true or false"; return false; }
        out.x = v.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    if (t.dims == 1) {
        if (!v.is_number()) { err = "expected a number"; return false; }
        // This covers single elements too: the value of a ".a" track sits in x, and t.element says
        // which component it is meant for.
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

// The order matters: the property can be resolved only once the target is known, and the values
// can be read only once the property has set dims and kind.
bool loadTrack(AnimationTrack& t, const Json& j, SceneObject self, float clipLength, bool lengthGiven,
               const LoadContext& ctx, std::string& err) {
    if (!checkKeys(j, {"target", "property", "keys", "from", "to", "start", "end"}, "a track", err)) return false;
    // A null target counts as none given, which matches what saveAnimationClip writes for a track
    // without an object.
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
    // Equal means that both forms were given or neither was; exactly one is allowed.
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
            // Equal times are allowed and make a jump: with 0 and then 5 both at one second, the
            // track runs to 0 and gives 5 from one second on.
            if (!t.keys.empty() && key.time < t.keys.back().time) { err = kw + ": keys must be in time order"; return false; }
            if (!readKeyValue(t, k["value"], key.value, err)) { err = kw + ": " + err; return false; }
            t.keys.push_back(key);
        }
    } else {
        // The short form becomes two ordinary keys, so nothing later has to know about it. With a
        // length of 2 and "start" at 0.5 the keys stand at 0.5 and 2.
        if (!j.contains("from") || !j.contains("to")) { err = what + ": needs both \"from\" and \"to\""; return false; }
        AnimationKey a, b;
        a.time = 0.0f;
        b.time = clipLength;
        if (!readNumber(j, "start", a.time, what, err) || !readNumber(j, "end", b.time, what, err)) return false;
        // Without a given length, clipLength is just the default and must not be taken for the
        // end.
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
        // A type that exists but is absent from this object is refused too, as long as there is an
        // object to look at.
        if (self && !self.getComponent(*t)) { err = what + ": object " + self.path() + " has no " + e.type; return false; }
    }
    // The method must exist on a component of the animator's object, taking the argument given.
    const MethodInfo* m = nullptr;
    if (self) {
        for (Component* c : self.components()) {
            // Components are tried in their order and the first with the method wins; "type"
            // narrows the choice when several have one of that name.
            if (!c->type() || (!e.type.empty() && c->type()->name != e.type)) continue;
            if ((m = c->type()->method(e.method))) break;
        }
        if (!m) {
            err = what + ": no component of " + self.path() + " has a method " + e.method;
            return false;
        }
        // The argument is matched against the method found, so a wrong one fails at load and not
        // when the event fires.
        if (!ui::bindArgument(*m, j.contains("arg") ? &j["arg"] : nullptr, e.arg, err)) {
            err = what + ": " + err;
            return false;
        }
    } else if (j.contains("arg")) {
        // With no object there is no method to check against, so the argument is read from its
        // text: a JSON string as it stands, anything else in its JSON form.
        e.arg = parseValueWord(j["arg"].is_string() ? j["arg"].get<std::string>() : j["arg"].dump());
    }
    return true;
}

} // namespace

// On failure c may already hold the tracks and events read so far, so the caller should drop it.
// Messages nest from the outside in, as in "track 2: track localPosition key 1: expected an array
// of 3 numbers".
bool loadAnimationClip(AnimationClip& c, const Json& j, SceneObject self, const LoadContext& ctx, std::string& err) {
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
    // back() relies on loadTrack, which accepts no track without a key.
    for (const auto& t : c.tracks) last = std::max(last, t.keys.back().time);
    for (const auto& e : c.events) last = std::max(last, e.time);
    // A clip without a length ends with its latest key or event: keys up to 1.5 and an event at 2
    // give 2. A given length is never stretched; the small tolerance only allows for rounding.
    if (!lengthGiven) {
        c.length = last;
    } else if (last > c.length + 1e-6f) {
        err = "clip: a key or event lies after the clip's length " + valueToString(static_cast<double>(c.length));
        return false;
    }
    return true;
}

// Tracks are written with "keys" even if they were loaded from "from" and "to". A track that took
// the animator's own object by default is written with that object's path.
Json saveAnimationClip(const AnimationClip& c) {
    Json clip{{"length", c.length}, {"loop", c.loop}};
    Json tracks = Json::array();
    for (const auto& t : c.tracks) {
        Json keys = Json::array();
        for (const auto& k : t.keys) keys.push_back({{"time", k.time}, {"value", trackValueToJson(t, k.value)}});
        tracks.push_back({{"target", t.target ? Json(t.target.path()) : Json()}, {"property", t.property}, {"keys", keys}});
    }
    Json events = Json::array();
    for (const auto& e : c.events) {
        Json ej{{"time", e.time}, {"method", e.method}};
        // Type and argument are left out when unset, because an empty "type" would be refused on
        // loading.
        if (!e.type.empty()) ej["type"] = e.type;
        if (!std::holds_alternative<std::monostate>(e.arg)) ej["arg"] = ui::argumentToJson(e.arg);
        events.push_back(ej);
    }
    clip["tracks"] = tracks;
    clip["events"] = events;
    return clip;
}

// Needs at least one key, in time order. Before the first key and after the last the nearest key's
// value holds, so a track may cover just part of its clip.
Vec4 sampleTrack(const AnimationTrack& t, float time) {
    const auto& k = t.keys;
    if (time <= k.front().time) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    for (size_t i = 1; i < k.size(); ++i) {
        // The first key later than time ends the current stretch; of several keys at one time, the
        // last therefore counts once that time is reached.
        if (time < k[i].time) {
            if (t.stepped) return k[i - 1].value;
            const float span = k[i].time - k[i - 1].time;
            // Between keys at 1 and 3 seconds, time 1.5 gives f = 0.25, so a value going from 10
            // to 20 stands at 12.5.
            const float f = span > 0.0f ? (time - k[i - 1].time) / span : 1.0f;
            return k[i - 1].value + (k[i].value - k[i - 1].value) * f;
        }
    }
    // Ordinary times have returned by now; a time that is not a number fails all the comparisons
    // and ends here.
    return k.back().value;
}

// The reverse of readKeyValue: one component gives a plain value and several give an array of dims
// numbers. Booleans are told apart at one half.
Json trackValueToJson(const AnimationTrack& t, const Vec4& v) {
    if (isBoolTrack(t)) return v.x > 0.5f;
    if (t.dims == 1) return v.x;
    Json a = Json::array();
    for (int i = 0; i < t.dims; ++i) a.push_back(v[i]);
    return a;
}

} // namespace ll
