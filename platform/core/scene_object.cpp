/*
 * Resolves a handle to its object's record in World on every call, then reads or writes that
 * record. Public operations go through checked(), which logs a handle that no longer resolves and
 * gives null; getters then answer with a neutral value and setters do nothing. Names, tags and
 * local poses are written straight into the record, while activation, parenting, destruction and
 * persistence are handed to World. World-space poses are not stored here: they are worked out from
 * the chain of parents at each call.
 */
#include "platform/core/scene_object.h"

#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/host/log.h"

namespace ll {

namespace {
// name(), tag() and components() return references, so their fallbacks must outlive the call; a
// local value would leave the caller with a dangling reference.
const std::string kEmpty;
const std::vector<Component*> kNoComponents;
} // namespace

// The silent lookup, for places where a dead handle is an expected answer, such as the handle's
// bool test and the child loop in find().
ObjectData* SceneObject::data() const { return World::instance().data(*this); }

// Index 0xffffffff is what a default-constructed handle carries, so the log can tell a reference
// that was never set from one whose object is gone.
ObjectData* SceneObject::checked(const char* what) const {
    ObjectData* d = data();
    if (!d && index_ != 0xffffffffu) Log::error(std::string("SceneObject.") + what + " on a destroyed object");
    if (!d && index_ == 0xffffffffu) Log::error(std::string("SceneObject.") + what + " on an empty reference");
    return d;
}

const std::string& SceneObject::name() const {
    ObjectData* d = checked("name");
    return d ? d->name : kEmpty;
}
void SceneObject::setName(std::string_view n) const {
    if (ObjectData* d = checked("setName")) d->name = std::string(n);
}
const std::string& SceneObject::tag() const {
    ObjectData* d = checked("tag");
    return d ? d->tag : kEmpty;
}
void SceneObject::setTag(std::string_view t) const {
    if (ObjectData* d = checked("setTag")) d->tag = std::string(t);
}
bool SceneObject::compareTag(std::string_view t) const {
    ObjectData* d = checked("compareTag");
    return d && d->tag == t;
}

bool SceneObject::activeSelf() const {
    ObjectData* d = checked("activeSelf");
    return d && d->activeSelf;
}
bool SceneObject::activeInHierarchy() const {
    ObjectData* d = checked("activeInHierarchy");
    return d && d->activeInHierarchy;
}
void SceneObject::setActive(bool active) const {
    if (checked("setActive")) World::instance().setActive(*this, active);
}

SceneObject SceneObject::parent() const {
    ObjectData* d = checked("parent");
    return d ? d->parent : SceneObject();
}
void SceneObject::setParent(SceneObject p) const {
    if (checked("setParent")) World::instance().setParent(*this, p, true);
}
int SceneObject::childCount() const {
    ObjectData* d = checked("childCount");
    return d ? static_cast<int>(d->children.size()) : 0;
}
SceneObject SceneObject::child(int i) const {
    ObjectData* d = checked("child");
    if (!d) return {};
    if (i < 0 || i >= static_cast<int>(d->children.size())) {
        Log::error("SceneObject.child: " + d->name + " has no child " + std::to_string(i));
        return {};
    }
    return d->children[i];
}

// Matches one name per level and recurses with the rest: "A/B" looks for a child "A", then for "B"
// under it. Siblings may share a name, so when the rest is missing below one match the loop goes
// on to the next. A leading '/' makes the first name empty, so the text from path() does not work
// here as it stands.
SceneObject SceneObject::find(std::string_view path) const {
    ObjectData* d = checked("find");
    if (!d) return {};
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject c : d->children) {
        ObjectData* cd = c.data();
        if (!cd || cd->name != first) continue;
        if (slash == std::string_view::npos) return c;
        if (SceneObject f = c.find(path.substr(slash + 1))) return f;
    }
    return {};
}

std::string SceneObject::path() const {
    ObjectData* d = checked("path");
    if (!d) return "";
    std::string p = "/" + d->name;
    // Ancestors are put in front one at a time, from "/C" to "/B/C" to "/A/B/C". The loop
    // condition has already resolved the handle, so a.data() is not null in the body.
    for (SceneObject a = d->parent; a; a = a.data()->parent) p = "/" + a.data()->name + p;
    return p;
}

Vec3 SceneObject::localPosition() const {
    ObjectData* d = checked("localPosition");
    return d ? d->localPosition : Vec3(0.0f);
}
void SceneObject::setLocalPosition(const Vec3& p) const {
    if (ObjectData* d = checked("setLocalPosition")) {
        d->localPosition = p;
        // Counts pose writes to this object alone. The children's counters stay as they are
        // although their world poses move too, so code watching a world pose has to look at the
        // ancestors as well.
        ++d->poseVersion;
    }
}
Quat SceneObject::localRotation() const {
    ObjectData* d = checked("localRotation");
    return d ? d->localRotation : Quat(1, 0, 0, 0);
}
void SceneObject::setLocalRotation(const Quat& q) const {
    if (ObjectData* d = checked("setLocalRotation")) {
        // Normalized because mat4_cast and the products in rotation() expect a unit quaternion.
        d->localRotation = glm::normalize(q);
        ++d->poseVersion;
    }
}
Vec3 SceneObject::localScale() const {
    ObjectData* d = checked("localScale");
    return d ? d->localScale : Vec3(1.0f);
}
void SceneObject::setLocalScale(const Vec3& s) const {
    if (ObjectData* d = checked("setLocalScale")) {
        d->localScale = s;
        ++d->poseVersion;
    }
}

// Read right to left: a point is scaled, then rotated, then moved. With scale 2, no rotation and
// position (1, 0, 0), the point (1, 0, 0) lands on (3, 0, 0).
static glm::mat4 localPoseMatrix(const ObjectData& d) {
    return glm::translate(glm::mat4(1.0f), d.localPosition) * glm::mat4_cast(d.localRotation) *
           glm::scale(glm::mat4(1.0f), d.localScale);
}

glm::mat4 SceneObject::localMatrix() const {
    ObjectData* d = checked("localMatrix");
    return d ? localPoseMatrix(*d) : glm::mat4(1.0f);
}

glm::mat4 SceneObject::worldMatrix() const {
    ObjectData* d = checked("worldMatrix");
    if (!d) return glm::mat4(1.0f);
    const glm::mat4 local = localPoseMatrix(*d);
    return d->parent ? d->parent.worldMatrix() * local : local;
}

Vec3 SceneObject::position() const {
    ObjectData* d = checked("position");
    if (!d) return Vec3(0.0f);
    if (!d->parent) return d->localPosition;
    // The local position is a point in the parent's space, so the object's own rotation and scale
    // play no part; w = 1 lets the parents' translation apply.
    return Vec3(d->parent.worldMatrix() * Vec4(d->localPosition, 1.0f));
}
void SceneObject::setPosition(const Vec3& p) const {
    ObjectData* d = checked("setPosition");
    if (!d) return;
    ++d->poseVersion;
    if (!d->parent) {
        d->localPosition = p;
        return;
    }
    // The reverse of position(): with a parent at (10, 0, 0) and scale 2, the world point (14, 0,
    // 0) is stored as (2, 0, 0). The parent matrix must be invertible, so no ancestor may have a
    // zero scale.
    d->localPosition = Vec3(glm::inverse(d->parent.worldMatrix()) * Vec4(p, 1.0f));
}
Quat SceneObject::rotation() const {
    ObjectData* d = checked("rotation");
    if (!d) return Quat(1, 0, 0, 0);
    // Multiplies the rotations themselves instead of extracting one from worldMatrix(), so the
    // parents' scales have no influence.
    return d->parent ? glm::normalize(d->parent.rotation() * d->localRotation) : d->localRotation;
}
void SceneObject::setRotation(const Quat& q) const {
    ObjectData* d = checked("setRotation");
    if (!d) return;
    ++d->poseVersion;
    // Solves parent * local = q for local, so that rotation() gives q back.
    d->localRotation = d->parent ? glm::normalize(glm::inverse(d->parent.rotation()) * q) : glm::normalize(q);
}
Vec3 SceneObject::eulerAngles() const { return eulerDegreesFromQuat(rotation()); }
void SceneObject::setEulerAngles(const Vec3& deg) const { setRotation(quatFromEulerDegrees(deg)); }
// The three axes are only rotated, so position and scale do not affect them, unlike
// transformPoint().
Vec3 SceneObject::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 SceneObject::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 SceneObject::up() const { return rotation() * Vec3(0, 1, 0); }
Vec3 SceneObject::transformPoint(const Vec3& p) const { return Vec3(worldMatrix() * Vec4(p, 1.0f)); }
Vec3 SceneObject::inverseTransformPoint(const Vec3& p) const { return Vec3(glm::inverse(worldMatrix()) * Vec4(p, 1.0f)); }

void SceneObject::destroy() const {
    if (checked("destroy")) World::instance().destroy(*this);
}
void SceneObject::dontDestroyOnLoad() const {
    if (checked("dontDestroyOnLoad")) World::instance().dontDestroyOnLoad(*this);
}
bool SceneObject::survivesLoads() const {
    ObjectData* d = checked("survivesLoads");
    return d && d->scene == World::kPersistentScene;
}

// The first match in list order wins, and components already marked destroyed are passed over.
Component* SceneObject::getComponent(const TypeInfo& type) const {
    ObjectData* d = checked("getComponent");
    if (!d) return nullptr;
    for (Component* c : d->components)
        if (!c->isDestroyed() && type.isInstance(c)) return c;
    return nullptr;
}

// Hands out the object's own list, not a copy, and it can still hold destroyed components; callers
// check isDestroyed() themselves, as TargetFollower::on does.
const std::vector<Component*>& SceneObject::components() const {
    ObjectData* d = checked("components");
    return d ? d->components : kNoComponents;
}

} // namespace ll
