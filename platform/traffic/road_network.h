#pragma once
// RoadNetwork: the city's streets and pavements as designer data, for the traffic, the minimap
// and anything that needs to find its way through the city.
//
// Streets: `nodes` are points on the centre line of the streets (junctions, bends, dead ends),
// `roads` joins pairs of them (flattened: a0, b0, a1, b1, ...). Every road carries one lane each
// way; traffic drives on the right, `laneOffset` from the centre line. At a node joined to three
// or more roads (a junction) the lanes stop `junctionRadius` short of the centre (the stop
// line) and cars cross the junction on a curve into the lane they chose; at a dead end they turn
// round.
//
// Pavements: `walkNodes` joined by `walkways` (pairs, flattened like `roads`). A walkway listed in
// `crossings` (pairs of walk nodes) runs across a street: pedestrians wait for a gap before they
// step onto it.
//
// The network is built from the fields on first use; `rebuild` builds it again after code changed
// them. Entries that name a node that does not exist are reported once, naming the object and the
// entry, and left out.
#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

class TrafficStop;

class RoadNetwork : public Component {
    LL_COMPONENT(RoadNetwork)
public:
    std::vector<Vec3> nodes;
    std::vector<int> roads;
    float laneOffset = 2.0f;
    float junctionRadius = 6.0f;
    float roadWidth = 8.0f;
    // Pavements.
    std::vector<Vec3> walkNodes;
    std::vector<int> walkways;
    std::vector<int> crossings;

    static void reflect(TypeBuilder<RoadNetwork>& t);

    // One direction of one road.
    struct Lane {
        int from = -1, to = -1;   // node indices
        int reverse = -1;         // the lane of the same road the other way
        Vec3 start{0.0f};         // where a car enters the lane (past the junction at `from`)
        Vec3 end{0.0f};           // its stop line before `to`
        Vec3 dir{0.0f, 0.0f, 1.0f};
        float length = 0.0f;
        TrafficStop* stop = nullptr;   // the signal at its end, if any (see TrafficStop)
        ComponentHandle stopHandle;
    };
    struct Node {
        std::vector<int> outLanes;   // lanes leaving the node
        std::vector<int> inLanes;    // lanes arriving at it
        bool junction = false;       // three or more roads meet
    };
    struct Walkway {
        int a = -1, b = -1;
        bool crossing = false;
        float length = 0.0f;
    };

    void rebuild();
    const std::vector<Lane>& lanes();
    const std::vector<Node>& graph();
    const std::vector<Walkway>& walks();
    // Walkway indices at each walk node.
    const std::vector<std::vector<int>>& walkLinks();

    // The signal at the end of `lane` when it is still there, else null.
    TrafficStop* stopOf(int lane);
    // The lane whose centre line passes nearest to `p` (ties: the one heading closest to
    // `heading` when it is not zero), with the distance along it; -1 when there is no lane.
    int nearestLane(const Vec3& p, const Vec3& heading, float* along = nullptr, float* distance = nullptr);
    // Lanes from `fromLane`'s end to the end of a lane that ends at node `goal`, by the shortest
    // drive (lane lengths; turns count as their straight distance). Empty when there is none;
    // just `fromLane` when it ends there already.
    std::vector<int> route(int fromLane, int goalNode);
    // The node nearest to `p`, or -1.
    int nearestNode(const Vec3& p) const;

    // Where a car is on a lane at distance `s` from its start.
    Vec3 lanePoint(int lane, float s);
    // The curve a car takes through the node from the end of lane `in` to the start of lane
    // `out`: a quadratic Bezier p0, c, p1 with its approximate length.
    struct Turn {
        Vec3 p0{0.0f}, c{0.0f}, p1{0.0f};
        float length = 0.0f;
        Vec3 point(float t) const;
        Vec3 tangent(float t) const;
    };
    Turn turn(int in, int out);

private:
    void ensureBuilt();
    float setbackAt(int node, int otherNode) const;
    bool built_ = false;
    std::vector<Lane> lanes_;
    std::vector<Node> graph_;
    std::vector<Walkway> walks_;
    std::vector<std::vector<int>> walkLinks_;
};

} // namespace ll
