#pragma once
// Animation clips: what one animator state plays, read from its scene form and sampled over time.
//
// Scene form (all parts optional):
//   { "length": 0.4, "loop": false,
//     "tracks": [
//       { "target": "/Canvas/Chooser", "property": "RectTransform.anchoredPosition",
//         "from": [0, -300], "to": [0, 0] },
//       { "property": "Image.color.a", "keys": [ {"time": 0, "value": 0}, {"time": 0.2, "value": 1} ] },
//       { "target": "/Canvas/Chooser/Close", "property": "active", "keys": [ {"time": 0.4, "value": true} ] } ],
//     "events": [ {"time": 0.4, "method": "onShown"} ] }
//
// A track animates one property of its target (the animator's own object when no target is
// given): "active" (the object's own flag), "localPosition", or "Type.field" of a number,
// boolean or vector field of a component on the target, optionally one element of a vector
// ("Image.color.a", "RectTransform.anchoredPosition.y"). "from"/"to" run over the clip (or over
// "start".."end"). Numbers and vectors are interpolated linearly between keys; booleans, whole
// numbers and "active" take the last key reached. Events call a method (with an optional "arg")
// on the components of the animator's own object that have it ("type" narrows it to one type).
// Without a "length" the clip lasts until its last key or event.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

struct AnimationKey {
    float time = 0.0f;
    Vec4 value{0.0f};
};

struct AnimationTrack {
    enum class Target { Active, LocalPosition, Field };
    SceneObject target;            // empty: the animator's own object
    std::string property;          // as written in the scene
    Target kind = Target::Field;
    const TypeInfo* type = nullptr;
    const FieldInfo* field = nullptr;
    int element = -1;              // one element of a vector field, or -1 for all of it
    int dims = 1;                  // numbers per key
    bool stepped = false;          // booleans and integers do not interpolate
    std::vector<AnimationKey> keys;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string type;   // empty: any component of the object that has the method
    std::string method;
    Value arg;
};

struct AnimationClip {
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

// Reads a clip's scene form; `self` is the animator's object (tracks without a target animate it,
// events must name a method one of its components has). False with `err` naming the track, key or
// event at fault.
bool loadAnimationClip(AnimationClip& out, const Json& j, SceneObject self, const LoadContext& ctx, std::string& err);
// The clip as a dump shows it: every track by its keys, whichever form the scene gave.
Json saveAnimationClip(const AnimationClip& c);

// The track's value at `time` into the clip (held before the first key and after the last).
Vec4 sampleTrack(const AnimationTrack& t, float time);
// A key value in the JSON form of the track's property (true/false, a number or an array).
Json trackValueToJson(const AnimationTrack& t, const Vec4& v);

// Readers of the animator's scene objects, shared by the clip and the animator's own lists. Each
// returns false with `err` saying what is wrong in `what` ("a track", "state Showing").
namespace animjson {
// Only the keys `allowed` (and "comment") may appear.
bool checkKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& what, std::string& err);
// An optional finite number or boolean: `out` keeps its value when the key is absent.
bool readNumber(const Json& j, const char* key, float& out, const std::string& what, std::string& err);
bool readBool(const Json& j, const char* key, bool& out, const std::string& what, std::string& err);
// A required, non-empty text.
bool readName(const Json& j, const char* key, std::string& out, const std::string& what, std::string& err);
} // namespace animjson

} // namespace ll
