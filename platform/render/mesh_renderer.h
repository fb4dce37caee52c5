#pragma once
// MeshRenderer: draws one mesh of the built-in library at its object's transform.
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/render/mesh_library.h"

namespace ll {

// A mesh of the library, by name. Scene files give the name as a text; an unknown name is an
// error at load time that lists the known ones.
struct MeshName {
    std::string name;
    MeshName() = default;
    MeshName(std::string n) : name(std::move(n)) {}
    MeshName(const char* n) : name(n) {}
    bool operator==(const MeshName&) const = default;
};

template <>
struct FieldTraits<MeshName> {
    static constexpr const char* kind = "mesh";
    static bool check(const std::string& n, std::string& err) {
        if (n.empty() || MeshLibrary::has(n)) return true;
        err = "unknown mesh \"" + n + "\" (known: " + MeshLibrary::nameList() + ")";
        return false;
    }
    static bool fromJson(MeshName& out, const Json& j, const LoadContext&, std::string& err) {
        std::string n;
        if (!fieldjson::isText(j, n)) { err = "expected a mesh name"; return false; }
        if (!check(n, err)) return false;
        out.name = n;
        return true;
    }
    static void toJson(const MeshName& v, Json& out) { fieldjson::writeText(out, v.name); }
    static bool fromValue(MeshName& out, const Value& v, std::string& err) {
        const std::string n = valueToString(v);
        if (!check(n, err)) return false;
        out.name = n;
        return true;
    }
    static Value toValue(const MeshName& v) { return v.name; }
};

class MeshRenderer : public Component {
    LL_COMPONENT(MeshRenderer)
public:
    // Empty draws nothing.
    MeshName mesh;
    // Paints the mesh's paintable parts (all of a primitive; the body of a car; a lamp's face).
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    bool castShadows = true;
    bool receiveShadows = true;
    // Extra glow, 0..1, on top of what the mesh's own lamps do (1: unlit, full colour).
    float emission = 0.0f;
    // Warning lights of the model (light bars, beacons) flash while true; else they show dim.
    bool flashing = false;

    static void reflect(TypeBuilder<MeshRenderer>& t);

    // Changes the mesh; an unknown name is logged (naming the object) and draws nothing.
    void setMesh(const std::string& name);
    void setColor(const Vec4& c) { color = c; }
    // The library mesh, or null (empty or unknown name).
    const Mesh* resolvedMesh() const;
    int meshId() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Every MeshRenderer that is enabled on an object active in the hierarchy.
    static const std::vector<MeshRenderer*>& active() { return active_; }

    // The renderer's note of where the object was drawn: true once it has stood still for a
    // while (its shadow can then be kept from frame to frame).
    static constexpr int kSettleFrames = 30;
    bool noteTransform(const Vec4& row0, const Vec4& row1, const Vec4& row2);

private:
    Vec4 lastRows_[3] = {Vec4(0.0f), Vec4(0.0f), Vec4(0.0f)};
    int stillFrames_ = 0;
    mutable std::string resolvedName_;
    mutable int resolvedId_ = -1;
    int activeSlot_ = -1;
    static std::vector<MeshRenderer*> active_;
};

} // namespace ll
