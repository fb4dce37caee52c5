#pragma once
// SceneObject: a small handle (slot index + generation) to an object of a loaded scene.
// A handle to a destroyed object tests false; using it logs an error and does nothing.
// Every operation is const: it changes the object the handle designates, never the handle.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace ll {

class Component;
struct ObjectData;
class TypeInfo;

class SceneObject {
public:
    SceneObject() = default;
    SceneObject(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}

    // True while the object exists (destruction pending still counts as existing until the end
    // of the frame).
    explicit operator bool() const { return data() != nullptr; }
    bool operator==(const SceneObject& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    bool operator!=(const SceneObject& o) const { return !(*this == o); }

    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

    const std::string& name() const;
    void setName(std::string_view name) const;
    const std::string& tag() const;
    void setTag(std::string_view tag) const;
    bool compareTag(std::string_view tag) const;

    // The object's own flag, and whether it and all its ancestors are active.
    bool activeSelf() const;
    bool activeInHierarchy() const;
    void setActive(bool active) const;

    SceneObject parent() const;
    // Re-parents keeping the world position and rotation.
    void setParent(SceneObject parent) const;
    int childCount() const;
    SceneObject child(int index) const;
    // Child by name, or a path of names separated by '/'.
    SceneObject find(std::string_view path) const;
    // "/Root/Child/Grandchild".
    std::string path() const;

    Vec3 localPosition() const;
    void setLocalPosition(const Vec3& p) const;
    Quat localRotation() const;
    void setLocalRotation(const Quat& q) const;
    Vec3 localScale() const;
    void setLocalScale(const Vec3& s) const;
    Vec3 position() const;
    void setPosition(const Vec3& p) const;
    Quat rotation() const;
    void setRotation(const Quat& q) const;
    Vec3 eulerAngles() const;   // world rotation in degrees
    void setEulerAngles(const Vec3& degrees) const;
    // Local axes in world space.
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    // Translation * rotation * scale of the local pose; worldMatrix() is the parents' product of it.
    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;

    // Destroys the object and its children at the end of the frame.
    void destroy() const;
    // Keeps the object (a root) alive across scene loads.
    void dontDestroyOnLoad() const;
    bool survivesLoads() const;

    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren() const;
    template <class T> T* addComponent() const;
    Component* getComponent(const TypeInfo& type) const;
    const std::vector<Component*>& components() const;

    ObjectData* data() const;

private:
    ObjectData* checked(const char* what) const;
    uint32_t index_ = 0xffffffffu;
    uint32_t generation_ = 0;
};

} // namespace ll
