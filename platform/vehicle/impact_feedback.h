#pragma once
// ImpactFeedback: on a vehicle, makes a crash felt, heard and seen. When its body hits something
// solid faster than `minImpactSpeed` (the speed of the hit along the contact's normal, so a
// scrape along a wall is no crash), it kicks the camera shake, plays its impact sound louder and
// lower the harder the hit, and throws sparks from the point of contact; all three grow with the
// hit up to `fullImpactSpeed`. Hits with objects tagged with one of `quietTags` (people) make none
// of it. One crash at most every `cooldown` seconds of real time.
//
// ImpactSpark: one spark of such a burst: it flies, falls, shrinks and is gone after `life`.
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/reflection.h"

namespace ll {

class AudioSource;

class ImpactFeedback : public Component {
    LL_COMPONENT(ImpactFeedback)
public:
    float minImpactSpeed = 3.0f;    // m/s
    float fullImpactSpeed = 14.0f;  // m/s
    Ref<AudioSource> impactSound;
    int sparkCount = 18;            // sparks of a full-strength hit
    float cooldown = 0.3f;          // seconds
    std::vector<std::string> quietTags;

    // The last crash: its speed (m/s), its strength 0..1, and how many there were.
    float lastImpactSpeed = 0.0f;
    float lastStrength = 0.0f;
    int crashes = 0;

    static void reflect(TypeBuilder<ImpactFeedback>& t);

    void onCollisionEnter(const Contact& other) override;
    // The feedback of a hit of `speed` m/s at `point`, the other side lying along -`normal`.
    void crash(float speed, const Vec3& point, const Vec3& normal);
    // 0 below minImpactSpeed, rising to 1 at fullImpactSpeed.
    float strengthOf(float speed) const;

private:
    void sparks(int count, float strength, const Vec3& point, const Vec3& normal);
    double lastCrash_ = -1e9;
    Random rng_{7};
};

class ImpactSpark : public Component {
    LL_COMPONENT(ImpactSpark)
public:
    Vec3 velocity{0.0f};
    float life = 0.5f;
    float age = 0.0f;
    float size = 0.08f;

    static void reflect(TypeBuilder<ImpactSpark>& t);
    void update() override;
};

} // namespace ll
