/*
 * Turns a collision into one strength from 0 to 1 and plays it as camera shake, sound and sparks.
 * onCollisionEnter works out how hard the bodies met, crash drops what is too weak or too soon
 * after the last one, and sparks creates a separate object per spark. Each spark then flies,
 * shrinks and destroys itself in its own update.
 */
#include "platform/vehicle/impact_feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/render/camera_shake.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/time.h"

namespace ll {

void ImpactFeedback::reflect(TypeBuilder<ImpactFeedback>& t) {
    t.field("minImpactSpeed", &ImpactFeedback::minImpactSpeed)
        .field("fullImpactSpeed", &ImpactFeedback::fullImpactSpeed)
        .field("impactSound", &ImpactFeedback::impactSound)
        .field("sparkCount", &ImpactFeedback::sparkCount)
        .field("cooldown", &ImpactFeedback::cooldown)
        .field("quietTags", &ImpactFeedback::quietTags)
        .state("lastImpactSpeed", &ImpactFeedback::lastImpactSpeed)
        .state("lastStrength", &ImpactFeedback::lastStrength)
        .state("crashes", &ImpactFeedback::crashes);
}

// With minImpactSpeed 3 and fullImpactSpeed 13, a speed of 2.9 gives 0, 3 gives 0.15, 8 gives
// 0.575 and 13 or more gives 1.
float ImpactFeedback::strengthOf(float speed) const {
    if (speed < minImpactSpeed) return 0.0f;
    // The floor avoids dividing by zero when both speeds are set equal.
    const float span = std::max(fullImpactSpeed - minImpactSpeed, 0.01f);
    // Even the lightest crash is felt a little.
    return std::clamp(0.15f + 0.85f * (speed - minImpactSpeed) / span, 0.0f, 1.0f);
}

void ImpactFeedback::onCollisionEnter(const Contact& other) {
    const SceneObject hit = other.object();
    if (hit)
        for (const std::string& tag : quietTags)
            if (hit.tag() == tag) return;
    // Only the speed along the normal counts: a relative velocity of (20, 0, 3) against a normal
    // of (0, 0, 1) is a crash at 3, so scraping along a wall stays light. A normal too short to
    // divide by gives the full speed and an upward normal.
    const float n = glm::length(other.normal);
    const float speed = n > 1e-4f ? std::fabs(glm::dot(other.relativeVelocity, other.normal / n)) : glm::length(other.relativeVelocity);
    crash(speed, other.point, n > 1e-4f ? other.normal / n : Vec3(0, 1, 0));
}

void ImpactFeedback::crash(float speed, const Vec3& point, const Vec3& normal) {
    const float strength = strengthOf(speed);
    if (strength <= 0.0f) return;
    // Weak hits have already returned, so they do not restart the cooldown. Unscaled time keeps
    // the gap the same in slow motion.
    const double now = Time::unscaledTime();
    if (now - lastCrash_ < cooldown) return;
    lastCrash_ = now;
    lastImpactSpeed = speed;
    lastStrength = strength;
    ++crashes;
    CameraShake::kick(strength);
    if (AudioSource* sound = impactSound.get()) {
        sound->setVolume(0.35f + 0.65f * strength);
        sound->setPitch(1.15f - 0.35f * strength + rng_.between(-0.05f, 0.05f));
        sound->play();
    }
    sparks(std::max(3, static_cast<int>(std::lround(sparkCount * strength))), strength, point, normal);
}

void ImpactFeedback::sparks(int count, float strength, const Vec3& point, const Vec3& normal) {
    // They spray back from what was hit, out past the vehicle's flanks and up over its roof, where
    // the chase camera sees them: away from the point along the vehicle's side of the contact
    // (the normal may point either way between the two bodies), across it both ways, and up.
    Vec3 back = object().position() - point;
    back.y = 0.0f;
    // With the point straight above or below the vehicle, the normal's horizontal part stands in;
    // for a vertical normal that is zero and the sparks only rise.
    back = glm::length(back) > 1e-3f ? glm::normalize(back) : Vec3(-normal.x, 0.0f, -normal.z);
    const Vec3 across(back.z, 0.0f, -back.x);
    for (int i = 0; i < count; ++i) {
        SceneObject s = World::instance().createObject("Spark");
        s.setPosition(point + Vec3(0.0f, 0.3f, 0.0f));
        // The upward part is at least 1.2, so the normalize below never meets a zero vector.
        const Vec3 dir = back * rng_.between(0.2f, 0.8f) + across * rng_.between(-1.2f, 1.2f) +
                         Vec3(0.0f, rng_.between(1.2f, 2.2f), 0.0f);
        auto* spark = s.addComponent<ImpactSpark>();
        spark->velocity = glm::normalize(dir) * rng_.between(6.0f, 9.0f + 6.0f * strength);
        spark->life = rng_.between(0.35f, 0.5f + 0.3f * strength);
        spark->size = rng_.between(0.12f, 0.2f) * (0.7f + 0.5f * strength);
        auto* look = s.addComponent<MeshRenderer>();
        look->castShadows = false;
        look->receiveShadows = false;
        look->emission = 1.0f;
        // White-hot to orange.
        look->setColor(Vec4(1.0f, rng_.between(0.55f, 0.95f), rng_.between(0.1f, 0.45f), 1.0f));
        look->setMesh("box");
        s.setLocalScale(Vec3(spark->size));
    }
}

void ImpactSpark::reflect(TypeBuilder<ImpactSpark>& t) {
    t.state("velocity", &ImpactSpark::velocity).state("life", &ImpactSpark::life).state("age", &ImpactSpark::age);
}

void ImpactSpark::update() {
    const float dt = Time::deltaTime();
    age += dt;
    // Returning here also keeps a life of 0 out of the division below.
    if (age >= life) {
        World::instance().destroy(object());
        return;
    }
    velocity.y -= 9.81f * dt;
    // The cap stops a step longer than two seconds from reversing the flight.
    velocity *= 1.0f - std::min(1.0f, 0.5f * dt);
    SceneObject o = object();
    o.setPosition(o.position() + velocity * dt);
    // Stretched along its flight and fading to nothing as it cools.
    const float left = 1.0f - age / life;
    // At speed 10 the box is five times as long as it is wide.
    o.setLocalScale(Vec3(size * left, size * left, size * left * (1.0f + 0.4f * glm::length(velocity))));
    if (glm::length(velocity) > 1e-3f) o.setRotation(lookRotation(glm::normalize(velocity)));
}

} // namespace ll
