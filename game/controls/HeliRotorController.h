#pragma once
// HeliRotorController: spins one rotor of the helicopter about one of its local axes, at a speed
// in degrees per second that the flight model sets from the engine force.
#include <cstdint>
#include <string>

#include "platform/core/reflection.h"

namespace ll {

// The rotor's spin axis. Scene files write "X", "Y", "Z" or 0, 1, 2; a number outside that
// spins about X.
enum class Axis : int { X = 0, Y = 1, Z = 2 };

template <>
struct FieldTraits<Axis> {
    static constexpr const char* kind = "enum";
    static bool fromText(Axis& out, const std::string& s) {
        if (s == "X") out = Axis::X;
        else if (s == "Y") out = Axis::Y;
        else if (s == "Z") out = Axis::Z;
        else return false;
        return true;
    }
    static bool fromJson(Axis& out, const Json& j, const LoadContext&, std::string& err) {
        int64_t v = 0;
        std::string text;
        if (fieldjson::isInteger(j, v)) {
            if (v < INT32_MIN || v > INT32_MAX) { err = "axis number out of range"; return false; }
            out = static_cast<Axis>(static_cast<int>(v));
            return true;
        }
        if (fieldjson::isText(j, text) && fromText(out, text)) return true;
        err = "expected X, Y or Z (or 0, 1, 2)";
        return false;
    }
    // "X", "Y" or "Z"; null for a number outside them.
    static const char* toText(Axis v) {
        switch (v) {
            case Axis::X: return "X";
            case Axis::Y: return "Y";
            case Axis::Z: return "Z";
        }
        return nullptr;
    }
    static void toJson(const Axis& v, Json& out) {
        if (const char* t = toText(v)) fieldjson::writeText(out, t);
        else fieldjson::writeInt(out, static_cast<int>(v));
    }
    static bool fromValue(Axis& out, const Value& v, std::string& err) {
        int64_t i = 0;
        if (valueToInt(v, i) && i >= INT32_MIN && i <= INT32_MAX) { out = static_cast<Axis>(static_cast<int>(i)); return true; }
        if (fromText(out, valueToString(v))) return true;
        err = "expected X, Y or Z (or 0, 1, 2)";
        return false;
    }
    static Value toValue(const Axis& v) {
        const char* t = toText(v);
        return t ? Value(std::string(t)) : Value(static_cast<int64_t>(static_cast<int>(v)));
    }
};

class HeliRotorController : public Component {
    LL_COMPONENT(HeliRotorController)
public:
    static constexpr float kMaxRotarSpeed = 3000.0f;

    Axis RotateAxis = Axis::X;
    float rotateDegree = 0.0f;   // the spin angle now, within [0, 360)
    Vec3 OriginalRotate{0.0f};   // local Euler angles as placed in the scene

    static void reflect(TypeBuilder<HeliRotorController>& t);

    // Degrees per second, always within [0, 3000].
    float RotarSpeed() const { return _rotarSpeed; }
    void RotarSpeed(float v);

    void start() override;
    void update() override;
    // Advances the spin by `seconds` and turns the rotor (the frame step with the frame time).
    void spin(float seconds);

private:
    float _rotarSpeed = 0.0f;
};

} // namespace ll
