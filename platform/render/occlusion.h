#pragma once
// Occlusion: a coarse picture of how far the view is blocked by the solid bodies of buildings, so
// that what stands wholly behind them (the next street's pavements, the blocks beyond) is not
// sent to the driver at all. GL-free: built and read on the CPU every frame of a perspective view.
//
// Conservative both ways: a cell of the picture counts as blocked only where an occluder's face
// covers all of it, at the farthest depth that face has over the cell; a thing is hidden only when
// every cell its box covers is blocked nearer than the nearest point of the box. Boxes that reach
// behind the eye are never occluders and never hidden.
#include <vector>

#include "platform/render/mesh.h"
#include "platform/render/render_queue.h"

namespace ll {

class OcclusionBuffer {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 72;
    // Buildings further than this (metres) are not drawn into a view's picture: they hide little
    // and cost as much as near ones.
    static constexpr float kReach = 250.0f;

    // Starts a picture for a view from `eye`: nothing blocked.
    void begin(const glm::mat4& viewProj, const Vec3& eye);
    // Adds the solid box `body` (in the instance's own space) of an occluder: a mesh's solidBody.
    void addOccluder(const Bounds& body, const InstanceData& instance);
    // Whether the box `box` (in the instance's own space) is hidden behind what was added.
    bool hides(const Bounds& box, const InstanceData& instance) const;

    int occluders() const { return occluders_; }
    // The depth (distance along the view) of the nearest blocking face at a cell; a huge value
    // where nothing blocks. For tests and tools.
    float depthAt(int x, int y) const { return depth_[static_cast<size_t>(y) * kWidth + x]; }

private:
    void fill(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& d);
    glm::mat4 viewProj_{1.0f};
    Vec3 eye_{0.0f};
    std::vector<float> depth_;
    int occluders_ = 0;
};

} // namespace ll
