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

    // A way for a player to follow, along the streets' centre lines (either direction: a driver
    // may turn round), as the minimap draws it.
    struct Way {
        // From `from` onto its street, along the streets, off at the street point nearest the
        // goal and on to the goal itself; empty when the streets do not lead there.
        std::vector<Vec3> points;
        float length = 0.0f;
        // False when `from` is off the streets (in the air, in a field): the way is then the
        // straight line to the goal.
        bool onStreets = false;
    };
    // The shortest way from `from` to `to`. A start farther than `reach` metres from every street
    // gets the straight line. With a `heading` (not zero), setting off backwards costs
    // `turnRound` metres more, so of two nearly equal ways the one ahead is taken.
    Way wayBetween(const Vec3& from, const Vec3& to, const Vec3& heading = Vec3(0.0f), float reach = 15.0f,
                   float turnRound = 40.0f);
    // The point of the streets' centre lines nearest to `p`: the road (index into the pairs of
    // `roads` that were kept) and the point; -1 when there is no street.
    int nearestStreet(const Vec3& p, Vec3* point = nullptr);

    // Where a car is on a lane at distance `s` from its start.
    Vec3 lanePoint(int lane, float s);
    // The curve a car takes through the node from the end of lane `in` to the start of lane
    // `out`: a quadratic Bezier p0, c, p1 with its approximate length.
    // The curve through a junction or round at a dead end: from the end of one lane to the start
    // of the next, leaving and entering each along its lane (a cubic curve), so that a car following
    // it never swings round at either end.
    struct Turn {
        Vec3 p0{0.0f}, c0{0.0f}, c1{0.0f}, p1{0.0f};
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
    std::vector<int> streetLanes_;   // per kept road, its lane from its first node to its second
};

} // namespace ll
