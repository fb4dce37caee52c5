#pragma once
// A small physics context for tests: a clean world with the physics step installed, builders for
// a floor and a few bodies, and a component that records every contact report it receives.
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "tests/support/test_context.h"

namespace ll::test {

struct ContactRecord {
    std::string kind;   // "triggerEnter", "triggerExit", "collisionEnter", "collisionExit"
    Contact contact;
};

class ContactProbe : public Component {
    LL_COMPONENT(ContactProbe)
public:
    static void reflect(TypeBuilder<ContactProbe>&) {}
    std::vector<ContactRecord> records;
    // Runs after each record is taken.
    std::function<void(ContactProbe&, const ContactRecord&)> onContact;

    void onTriggerEnter(const Contact& c) override { take("triggerEnter", c); }
    void onTriggerExit(const Contact& c) override { take("triggerExit", c); }
    void onCollisionEnter(const Contact& c) override { take("collisionEnter", c); }
    void onCollisionExit(const Contact& c) override { take("collisionExit", c); }

    int count(const std::string& kind) const {
        int n = 0;
        for (const auto& r : records) n += r.kind == kind;
        return n;
    }
    const ContactRecord* first(const std::string& kind) const {
        for (const auto& r : records)
            if (r.kind == kind) return &r;
        return nullptr;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (const auto& r : records) k.push_back(r.kind);
        return k;
    }

private:
    void take(const char* kind, const Contact& c) {
        records.push_back({kind, c});
        if (onContact) onContact(*this, records.back());
    }
};

class PhysicsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Physics::init();
        Physics::setGravity(Vec3(0.0f, -9.81f, 0.0f));
        Physics::reset();
    }
    void TearDown() override {
        WorldTest::TearDown();
        Physics::reset();
    }

    // Runs physics steps (one 0.02 s frame each).
    static void steps(int n) { frames(n, 0.02f); }

    static SceneObject object(const std::string& name, const Vec3& position = Vec3(0.0f), SceneObject parent = {}) {
        SceneObject o = World::instance().createObject(name, parent);
        if (parent) o.setLocalPosition(position);
        else o.setPosition(position);
        return o;
    }
    static BoxCollider* addBox(SceneObject o, const Vec3& size, bool trigger = false) {
        auto* b = o.addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        b->refresh();
        return b;
    }
    // A static floor whose top is at y = 0.
    static SceneObject floor(float halfWidth = 20.0f) {
        SceneObject f = object("Floor", Vec3(0.0f, -0.5f, 0.0f));
        addBox(f, Vec3(2 * halfWidth, 1.0f, 2 * halfWidth));
        return f;
    }
    static RigidBody* addBody(SceneObject o, float mass = 1.0f, bool gravity = true) {
        auto* rb = o.addComponent<RigidBody>();
        rb->mass = mass;
        rb->useGravity = gravity;
        return rb;
    }
    // A dynamic unit box (or of `size`) at `position`.
    static RigidBody* box(const std::string& name, const Vec3& position, const Vec3& size = Vec3(1.0f), float mass = 1.0f,
                          bool gravity = true) {
        SceneObject o = object(name, position);
        addBox(o, size);
        return addBody(o, mass, gravity);
    }
    static ContactProbe* probe(SceneObject o) { return o.addComponent<ContactProbe>(); }
};

} // namespace ll::test
