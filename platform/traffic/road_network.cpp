/*
 * Turns road and pavement data, given as positions and flat lists of index pairs, into lanes, a
 * node graph and walkway links, and answers traffic's questions about them. ensureBuilt does the
 * whole conversion at the first query that needs it and keeps the result until rebuild, so edits
 * to the source lists do not show before then. Cars follow lanes and the curves between them:
 * nearestLane finds a lane, route chains lanes to a node, and lanePoint and turn give the
 * positions. wayBetween works on the centre lines of the streets instead and returns a list of
 * points.
 */
#include "platform/traffic/road_network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "platform/host/log.h"
#include "platform/traffic/traffic_stop.h"

namespace ll {
namespace {

// The level unit vector to the right of `dir`: travelling along +Z (0, 0, 1) gives +X (1, 0, 0). A
// vertical direction has no right side and falls back to +X.
Vec3 flatRight(const Vec3& dir) {
    Vec3 r(dir.z, 0.0f, -dir.x);
    const float l = glm::length(r);
    return l > 1e-5f ? r / l : Vec3(1.0f, 0.0f, 0.0f);
}

// For level unit vectors this is the sine of the angle between them: near 0 when parallel,
// negative when `b` turns to the right of `a`. From +Z to +X it is -1.
float flatCross(const Vec3& a, const Vec3& b) { return a.x * b.z - a.z * b.x; }

} // namespace

// Reading laneCount can trigger the build, which is why the getter has to cast away const.
void RoadNetwork::reflect(TypeBuilder<RoadNetwork>& t) {
    t.field("nodes", &RoadNetwork::nodes)
        .field("roads", &RoadNetwork::roads)
        .field("laneOffset", &RoadNetwork::laneOffset)
        .field("junctionRadius", &RoadNetwork::junctionRadius)
        .field("roadWidth", &RoadNetwork::roadWidth)
        .field("walkNodes", &RoadNetwork::walkNodes)
        .field("walkways", &RoadNetwork::walkways)
        .field("crossings", &RoadNetwork::crossings)
        .property<int>("laneCount", [](const RoadNetwork& n) { return static_cast<int>(const_cast<RoadNetwork&>(n).lanes().size()); })
        .method("rebuild", &RoadNetwork::rebuild);
}

// Needed after a change to the source lists. Lane indices and references taken from lanes(),
// graph() or the walk lists before this call may no longer fit afterwards.
void RoadNetwork::rebuild() {
    built_ = false;
    ensureBuilt();
}

const std::vector<RoadNetwork::Lane>& RoadNetwork::lanes() { ensureBuilt(); return lanes_; }
const std::vector<RoadNetwork::Node>& RoadNetwork::graph() { ensureBuilt(); return graph_; }
const std::vector<RoadNetwork::Walkway>& RoadNetwork::walks() { ensureBuilt(); return walks_; }
const std::vector<std::vector<int>>& RoadNetwork::walkLinks() { ensureBuilt(); return walkLinks_; }

// How far a lane stops short of `node` on the road to `otherNode`, leaving space for the curve. It
// counts the roads at the node by their outgoing lanes, so all roads must be linked first. The
// share of the road's length caps the value: at a junction with radius 6, a road 10 long gives
// 4.5.
float RoadNetwork::setbackAt(int node, int otherNode) const {
    const Node& n = graph_[node];
    const float len = glm::length(nodes[otherNode] - nodes[node]);
    const size_t degree = n.outLanes.size();
    if (degree >= 3) return std::min(junctionRadius, 0.45f * len);
    if (degree == 1) return std::min(2.0f * laneOffset, 0.3f * len);
    // A bend: no curve when the two roads run straight on.
    const Lane& a = lanes_[n.outLanes[0]];
    const Lane& b = lanes_[n.outLanes[1]];
    // Both lanes lead away from the node, so a road running straight through gives opposite
    // directions and a dot product of -1. The limit lets through a bend of about 8 degrees.
    if (glm::dot(a.dir, b.dir) < -0.99f) return 0.0f;
    return std::min(0.8f * junctionRadius, 0.4f * len);
}

// Works in passes whose order matters: first all lanes and their links, then the lane ends, which
// need the final number of roads at each node, then the pavements. Bad entries are logged and
// skipped, so the rest of the network still works.
void RoadNetwork::ensureBuilt() {
    if (built_) return;
    // Set before the work, so faulty data is reported once per build and not at each query.
    built_ = true;
    lanes_.clear();
    streetLanes_.clear();
    graph_.assign(nodes.size(), Node{});
    walks_.clear();
    walkLinks_.assign(walkNodes.size(), {});
    const std::string where = object() ? object().path() : std::string("(no object)");
    const int n = static_cast<int>(nodes.size());

    if (roads.size() % 2 != 0)
        Log::error("RoadNetwork on " + where + ": roads has an odd number of entries; the last one is left out");
    // The number in the messages, i / 2, counts entries of `roads`. Streets are numbered by the
    // roads that were kept: if road 0 is left out, road 1 becomes street 0.
    for (size_t i = 0; i + 1 < roads.size(); i += 2) {
        const int a = roads[i], b = roads[i + 1];
        if (a < 0 || b < 0 || a >= n || b >= n || a == b) {
            Log::error("RoadNetwork on " + where + ": road " + std::to_string(i / 2) + " joins nodes " + std::to_string(a) +
                       " and " + std::to_string(b) + ", which is not a road between two of the " + std::to_string(n) +
                       " nodes; left out");
            continue;
        }
        const Vec3 d = nodes[b] - nodes[a];
        // Also keeps normalize below away from a zero vector, and the limits on the setbacks above
        // zero.
        if (glm::length(d) < 0.5f) {
            Log::error("RoadNetwork on " + where + ": road " + std::to_string(i / 2) + " is shorter than half a metre; left out");
            continue;
        }
        // Each road adds two neighbouring lanes, ab and ab + 1, which name each other as reverse.
        // The first road makes lanes 0 and 1, and streetLanes_ records the first lane of each
        // pair.
        const int ab = static_cast<int>(lanes_.size());
        streetLanes_.push_back(ab);
        Lane l1;
        l1.from = a; l1.to = b; l1.reverse = ab + 1; l1.dir = glm::normalize(d);
        Lane l2;
        l2.from = b; l2.to = a; l2.reverse = ab; l2.dir = -l1.dir;
        lanes_.push_back(l1);
        lanes_.push_back(l2);
        graph_[a].outLanes.push_back(ab);
        graph_[b].inLanes.push_back(ab);
        graph_[b].outLanes.push_back(ab + 1);
        graph_[a].inLanes.push_back(ab + 1);
    }
    for (Node& node : graph_) node.junction = node.outLanes.size() >= 3;

    // Lane ends: set back from the nodes, moved to the right of travel.
    std::vector<TrafficStop*> stops;
    if (const TypeInfo* t = TypeRegistry::instance().get<TrafficStop>())
        for (Component* c : World::instance().findComponents(*t, true)) stops.push_back(static_cast<TrafficStop*>(c));
    for (Lane& l : lanes_) {
        // Right of each lane's own travel, so the two lanes of a road lie on opposite sides of its
        // centre line.
        const Vec3 right = flatRight(l.dir) * laneOffset;
        const float back0 = setbackAt(l.from, l.to);
        const float back1 = setbackAt(l.to, l.from);
        const float full = glm::length(nodes[l.to] - nodes[l.from]);
        // Keeps the two setbacks from meeting. On a road 0.5 long, a junction asks for 0.225 at
        // each end; the limit makes that 0.2, and 0.1 of lane remains.
        const float s0 = std::min(back0, full * 0.5f - 0.05f);
        const float s1 = std::min(back1, full * 0.5f - 0.05f);
        l.start = nodes[l.from] + l.dir * s0 + right;
        l.end = nodes[l.to] - l.dir * s1 + right;
        l.length = std::max(0.1f, glm::length(l.end - l.start));
        // The signal that holds this lane: the nearest stop line near its end facing along it.
        float best = std::numeric_limits<float>::max();
        for (TrafficStop* s : stops) {
            const SceneObject o = s->object();
            const float dist = glm::length(o.position() - l.end);
            if (dist > s->reach || dist >= best) continue;
            Vec3 f = o.forward();
            f.y = 0.0f;
            Vec3 d(l.dir.x, 0.0f, l.dir.z);
            if (glm::length(f) < 1e-4f || glm::length(d) < 1e-4f) continue;
            // Within about 37 degrees of the lane's direction. A stop line for the opposite lane
            // may be as near, but it faces the other way and gives about -1.
            if (glm::dot(glm::normalize(f), glm::normalize(d)) < 0.8f) continue;
            best = dist;
            l.stop = s;
            // Lets stopOf find out later whether the component still exists before the pointer is
            // used.
            l.stopHandle = s->handle();
        }
    }

    // Pavements.
    const int w = static_cast<int>(walkNodes.size());
    // The order of the two nodes does not matter: crossing 3, 7 also marks walkway 7, 3.
    auto isCrossing = [this](int a, int b) {
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            if ((crossings[i] == a && crossings[i + 1] == b) || (crossings[i] == b && crossings[i + 1] == a)) return true;
        return false;
    };
    for (size_t i = 0; i + 1 < walkways.size(); i += 2) {
        const int a = walkways[i], b = walkways[i + 1];
        if (a < 0 || b < 0 || a >= w || b >= w || a == b) {
            Log::error("RoadNetwork on " + where + ": walkway " + std::to_string(i / 2) + " joins walk nodes " +
                       std::to_string(a) + " and " + std::to_string(b) + ", which is not a walkway between two of the " +
                       std::to_string(w) + " walk nodes; left out");
            continue;
        }
        Walkway wk;
        wk.a = a;
        wk.b = b;
        wk.crossing = isCrossing(a, b);
        wk.length = std::max(0.1f, glm::length(walkNodes[b] - walkNodes[a]));
        // Taken before the push, so size() is the index this walkway is about to get. Both ends
        // list it, since it can be walked either way.
        walkLinks_[a].push_back(static_cast<int>(walks_.size()));
        walkLinks_[b].push_back(static_cast<int>(walks_.size()));
        walks_.push_back(wk);
    }
    // A crossing only marks an existing walkway and creates none. One that matches nothing,
    // perhaps because its walkway was left out above, is just reported.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const int a = crossings[i], b = crossings[i + 1];
        bool found = false;
        for (const Walkway& wk : walks_) found = found || ((wk.a == a && wk.b == b) || (wk.a == b && wk.b == a));
        if (!found)
            Log::error("RoadNetwork on " + where + ": crossing " + std::to_string(i / 2) + " (walk nodes " +
                       std::to_string(a) + " and " + std::to_string(b) + ") is not a walkway");
    }
}

// Null for a bad index, a lane without a signal, or a signal that is gone. In the last case the
// lane forgets it, and no other stop is looked for until the next rebuild.
TrafficStop* RoadNetwork::stopOf(int lane) {
    ensureBuilt();
    if (lane < 0 || lane >= static_cast<int>(lanes_.size())) return nullptr;
    Lane& l = lanes_[lane];
    if (!l.stop) return nullptr;
    if (!componentAlive(l.stopHandle, l.stop)) {
        l.stop = nullptr;
        return nullptr;
    }
    return l.stop;
}

// `lane` must be a valid index; `s` is held to the lane. On a lane 20 long, s = 5 gives the point
// a quarter of the way along. The division is safe from zero because a lane's length is at least
// 0.1.
Vec3 RoadNetwork::lanePoint(int lane, float s) {
    const Lane& l = lanes()[lane];
    return l.start + (l.end - l.start) * std::clamp(s / l.length, 0.0f, 1.0f);
}

// A cubic Bezier curve: t = 0 gives p0, t = 1 gives p1, and c0 and c1 pull it without lying on it
// in general.
Vec3 RoadNetwork::Turn::point(float t) const {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * c0 + 3.0f * u * t * t * c1 + t * t * t * p1;
}

Vec3 RoadNetwork::Turn::tangent(float t) const {
    const float u = 1.0f - t;
    Vec3 d = 3.0f * u * u * (c0 - p0) + 6.0f * u * t * (c1 - c0) + 3.0f * t * t * (p1 - c1);
    const float l = glm::length(d);
    // The derivative vanishes where control points coincide, for instance at t = 0 when c0 equals
    // p0. The direction from p0 to p1 then stands in, nudged along Z so that equal end points
    // still give a direction.
    return l > 1e-5f ? d / l : glm::normalize(p1 - p0 + Vec3(0.0f, 0.0f, 1e-4f));
}

// Builds the curve from the end of lane `in` to the start of lane `out`. Both must be valid
// indices; that they share a node is not checked.
RoadNetwork::Turn RoadNetwork::turn(int in, int out) {
    const Lane& a = lanes()[in];
    const Lane& b = lanes()[out];
    Turn t;
    t.p0 = a.end;
    t.p1 = b.start;
    const Vec3 mid = (t.p0 + t.p1) * 0.5f;
    const float cross = flatCross(a.dir, b.dir);
    // The corner the curve bends round; both controls sit two thirds of the way towards it.
    Vec3 corner = mid;
    bool round = false;
    // Nearly parallel, within about 9 degrees on level lanes. If both also point the same way, the
    // corner stays at the middle and the controls fall a third and two thirds along a straight
    // line.
    if (std::fabs(cross) < 0.15f) {
        if (glm::dot(a.dir, b.dir) <= 0.0f) {
            // Turning round: out along the lane past the end of the road and back in along the
            // other, as far forward as a car of the traffic needs to swing round.
            const float reach = (glm::length(t.p1 - t.p0) * 0.9f + 1.0f) * (2.0f / 3.0f);
            // With ends 4 apart, reach is (3.6 + 1) * 2/3, about 3.07. The middle of such a curve
            // gets three quarters of that, so the car swings about 2.3 past the end of its lane.
            t.c0 = t.p0 + a.dir * reach;
            t.c1 = t.p1 - b.dir * reach;
            round = true;
        }
    } else {
        // Where the two lane lines meet: p0 + d0 * s = p1 - d1 * u, in the ground plane.
        const Vec3 d0 = a.dir, d1 = b.dir;
        const Vec3 r = t.p1 - t.p0;
        // Taking the cross product of both sides with d1 removes u. For p0 at the origin heading
        // +Z and p1 at (5, 0, 5) heading +X, s = -5 / -1 = 5, so the corner is (0, 0, 5). The
        // branch keeps the divisor at 0.15 or more in size.
        const float s = flatCross(r, d1) / flatCross(d0, d1);
        // A meeting point behind the lane's end or very far off would make a loop or a spike, so
        // the corner stays at the middle and the curve becomes straight.
        if (s > 0.0f && s < 4.0f * (glm::length(r) + 1.0f)) {
            corner = t.p0 + d0 * s;
            corner.y = mid.y;
        }
    }
    if (!round) {
        t.c0 = t.p0 + (corner - t.p0) * (2.0f / 3.0f);
        t.c1 = t.p1 + (corner - t.p1) * (2.0f / 3.0f);
    }
    float len = 0.0f;
    Vec3 prev = t.p0;
    // Adds up eight chords, which comes out slightly short of the true curve but costs little.
    for (int i = 1; i <= 8; ++i) {
        const Vec3 p = t.point(i / 8.0f);
        len += glm::length(p - prev);
        prev = p;
    }
    t.length = std::max(0.1f, len);
    return t;
}

// Returns -1, with `along` and `distance` untouched, when there are no lanes. A heading without a
// level part is ignored, and the nearest lane wins.
int RoadNetwork::nearestLane(const Vec3& p, const Vec3& heading, float* along, float* distance) {
    ensureBuilt();
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    Vec3 h(heading.x, 0.0f, heading.z);
    const bool useHeading = glm::length(h) > 1e-4f;
    if (useHeading) h = glm::normalize(h);
    for (int i = 0; i < static_cast<int>(lanes_.size()); ++i) {
        const Lane& l = lanes_[i];
        const float s = std::clamp(glm::dot(p - l.start, l.dir), 0.0f, l.length);
        const float d = glm::length(p - (l.start + l.dir * s));
        float score = d;
        // A lane along the heading adds 0, one across it 4 and one against it 8. So an oncoming
        // lane 1 away scores 9 and loses to a matching lane 5 away. `distance` still reports the
        // plain distance.
        if (useHeading) score += (1.0f - glm::dot(h, glm::normalize(Vec3(l.dir.x, 0.0f, l.dir.z)))) * 4.0f;
        if (score < bestScore) {
            bestScore = score;
            best = i;
            if (along) *along = s;
            if (distance) *distance = d;
        }
    }
    return best;
}

// Looks at the source nodes directly, so it needs no build and may return a node that no road
// reaches; -1 when there are none.
int RoadNetwork::nearestNode(const Vec3& p) const {
    int best = -1;
    float bestD = std::numeric_limits<float>::max();
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        const float d = glm::length(nodes[i] - p);
        if (d < bestD) { bestD = d; best = i; }
    }
    return best;
}

// Dijkstra's search over lanes rather than nodes, because the way on from a node depends on the
// lane by which it was reached. The path begins with `fromLane` and ends with a lane leading into
// `goalNode`; that can be the same single lane. Bad indices and unreachable goals give an empty
// path.
std::vector<int> RoadNetwork::route(int fromLane, int goalNode) {
    ensureBuilt();
    const int count = static_cast<int>(lanes_.size());
    if (fromLane < 0 || fromLane >= count || goalNode < 0 || goalNode >= static_cast<int>(graph_.size())) return {};
    std::vector<float> cost(count, std::numeric_limits<float>::max());
    std::vector<int> prev(count, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    cost[fromLane] = 0.0f;
    open.push({0.0f, fromLane});
    int goal = -1;
    while (!open.empty()) {
        const auto [c, l] = open.top();
        open.pop();
        // A lane is pushed again whenever a cheaper way to it turns up; the older, dearer entries
        // are dropped here.
        if (c > cost[l]) continue;
        if (lanes_[l].to == goalNode) { goal = l; break; }
        const Node& node = graph_[lanes_[l].to];
        for (int next : node.outLanes) {
            // Turning back into the same road is allowed only at a dead end, where it is the one
            // way out.
            if (next == lanes_[l].reverse && node.outLanes.size() > 1) continue;
            // The junction is measured straight across, not along its curve. The length of
            // `fromLane` is left out, as it would be the same for all routes.
            const float step = glm::length(lanes_[next].start - lanes_[l].end) + lanes_[next].length;
            if (c + step < cost[next]) {
                cost[next] = c + step;
                prev[next] = l;
                open.push({cost[next], next});
            }
        }
    }
    if (goal < 0) return {};
    std::vector<int> path;
    for (int l = goal; l >= 0; l = prev[l]) path.push_back(l);
    std::reverse(path.begin(), path.end());
    return path;
}

// Returns a street number, an index into streetLanes_ and not a lane, or -1 without streets. It
// measures to the centre line from node to node, so both directions of a road count as one.
int RoadNetwork::nearestStreet(const Vec3& p, Vec3* point) {
    ensureBuilt();
    int best = -1;
    float bestD = std::numeric_limits<float>::max();
    for (int r = 0; r < static_cast<int>(streetLanes_.size()); ++r) {
        const Lane& l = lanes_[streetLanes_[r]];
        const Vec3 a = nodes[l.from], b = nodes[l.to];
        const Vec3 ab = b - a;
        const float t = std::clamp(glm::dot(p - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.0f, 1.0f);
        const Vec3 q = a + ab * t;
        const float d = glm::length(p - q);
        if (d < bestD) {
            bestD = d;
            best = r;
            if (point) *point = q;
        }
    }
    return best;
}

// Three outcomes: a straight line with onStreets left unset when `from` is further than `reach`
// from the streets, a way along the streets, or onStreets set with no points when the streets do
// not connect. `reach` is not applied to `to`, however far from a street it lies.
RoadNetwork::Way RoadNetwork::wayBetween(const Vec3& from, const Vec3& to, const Vec3& heading, float reach,
                                         float turnRound) {
    Way way;
    Vec3 start(0.0f), end(0.0f);
    const int r0 = nearestStreet(from, &start);
    if (r0 < 0 || glm::length(from - start) > reach) {
        way.points = {from, to};
        way.length = glm::length(to - from);
        return way;
    }
    way.onStreets = true;
    const int r1 = nearestStreet(to, &end);
    const Lane& l0 = lanes_[streetLanes_[r0]];
    const Lane& l1 = lanes_[streetLanes_[r1]];
    Vec3 h(heading.x, 0.0f, heading.z);
    const bool useHeading = glm::length(h) > 1e-4f;
    // What setting off from `start` towards `p` costs beyond its length.
    auto setOff = [&](const Vec3& p) {
        if (!useHeading) return 0.0f;
        const Vec3 d(p.x - start.x, 0.0f, p.z - start.z);
        // Charged when the target lies more than 90 degrees off the heading, unless it is within
        // 0.5 and too near to matter.
        return glm::dot(d, h) < 0.0f && glm::length(d) > 0.5f ? turnRound : 0.0f;
    };
    const int n = static_cast<int>(nodes.size());
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> prev(n, -1);
    std::vector<char> done(n, 0);
    // The start lies somewhere along a street, so the search begins at both of its ends, each with
    // the distance to get there.
    cost[l0.from] = glm::length(nodes[l0.from] - start) + setOff(nodes[l0.from]);
    cost[l0.to] = glm::length(nodes[l0.to] - start) + setOff(nodes[l0.to]);
    // A few dozen nodes: the plain search without a heap is the quickest.
    for (;;) {
        int u = -1;
        for (int i = 0; i < n; ++i)
            if (!done[i] && cost[i] < std::numeric_limits<float>::max() && (u < 0 || cost[i] < cost[u])) u = i;
        // Nodes left without a cost cannot be reached from the start, and the search ends there.
        if (u < 0) break;
        done[u] = 1;
        for (int lane : graph_[u].outLanes) {
            const int v = lanes_[lane].to;
            const float c = cost[u] + glm::length(nodes[v] - nodes[u]);
            if (c < cost[v]) {
                cost[v] = c;
                prev[v] = u;
            }
        }
    }
    // Off the goal's street at either of its ends, or straight along the start's own street.
    float best = std::numeric_limits<float>::max();
    int last = -1;
    for (int e : {l1.from, l1.to}) {
        if (cost[e] == std::numeric_limits<float>::max()) continue;
        const float c = cost[e] + glm::length(end - nodes[e]);
        if (c < best) {
            best = c;
            last = e;
        }
    }
    const bool sameStreet = r0 == r1;
    // -2 stands for going straight along the shared street, -1 for no way, and 0 or more for the
    // last node passed. The way round by nodes can still win when going straight would mean
    // turning round.
    if (sameStreet && glm::length(end - start) + setOff(end) <= best) last = -2;
    if (last == -1) return way;   // the streets do not lead there
    std::vector<Vec3> pts{from, start};
    if (last >= 0) {
        std::vector<int> chain;
        // Runs backwards to a node without a predecessor, which is the end of the start's street
        // where the way sets off.
        for (int v = last; v >= 0; v = prev[v]) chain.push_back(v);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) pts.push_back(nodes[*it]);
    }
    pts.push_back(end);
    pts.push_back(to);
    // Leaves out points within 0.5 of the last one kept, such as `start` when `from` is already on
    // the street.
    for (const Vec3& p : pts)
        if (way.points.empty() || glm::length(p - way.points.back()) > 0.5f) way.points.push_back(p);
    // If all points fell together into one, `to` is added again so that a way always has at least
    // two points to follow.
    if (way.points.size() == 1) way.points.push_back(to);
    // Measured over the points kept, so the charge for turning round, which only steers the
    // choice, is not part of it.
    for (size_t i = 1; i < way.points.size(); ++i) way.length += glm::length(way.points[i] - way.points[i - 1]);
    return way;
}

} // namespace ll
