#pragma once
// Minimap: a small map of the streets round the tracked player, in a corner of the play screen.
// It sits on a UI object (its rectangle is the map) and paints, clipped to that rectangle: the
// ground, the areas and places marked with a MinimapMarker (water, parks, the hospital), every
// street of the road network, the markers of goals (the active destination, the current
// checkpoint; one beyond the edge of the map is pinned to the edge, pointing the way), and the
// player as an arrow in the middle showing the heading. With `headingUp` the map turns so that
// the player always faces the top of the map; otherwise north (+Z) is up.
//
// Only what is active in the hierarchy is drawn: switching a destination on or off shows or hides
// its marker, and a marker of a destroyed prop group is gone with it.
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/target_follower.h"
#include "platform/render/ui_custom_paint.h"

namespace ll {

class RoadNetwork;

// A place or an area the minimap shows, on the object it marks.
class MinimapMarker : public Component {
    LL_COMPONENT(MinimapMarker)
public:
    // "goal": a dot pinned to the edge when off the map (destinations, checkpoints, accidents);
    // "place": a dot shown only on the map; "area": a rectangle of `size` metres (x across,
    // y along the object's forward), turned with the object.
    std::string kind = "goal";
    Vec4 color{1.0f, 0.85f, 0.1f, 1.0f};
    Vec2 size{6.0f, 6.0f};
    // Drawing order among markers of the same kind (lower first).
    int order = 0;

    static void reflect(TypeBuilder<MinimapMarker>& t);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // The markers that are drawn now (active in the hierarchy), in scene order.
    static std::vector<MinimapMarker*> shown();
    bool isGoal() const { return kind == "goal"; }
    bool isArea() const { return kind == "area"; }
};

class Minimap : public Component, public TargetFollower, public UiCustomPaint {
    LL_COMPONENT(Minimap)
public:
    SceneObject player;
    // The streets; the first RoadNetwork of the scene when empty.
    Ref<RoadNetwork> network;
    float range = 90.0f;      // metres from the middle of the map to its left and right edges
    bool headingUp = true;
    Vec4 groundColor{0.30f, 0.42f, 0.28f, 0.92f};
    Vec4 roadColor{0.86f, 0.86f, 0.82f, 1.0f};
    Vec4 frameColor{0.05f, 0.06f, 0.08f, 1.0f};
    Vec4 playerColor{0.15f, 0.55f, 1.0f, 1.0f};

    static void reflect(TypeBuilder<Minimap>& t);

    SceneObject followTarget() const override { return player; }
    void setFollowTarget(SceneObject target) override { player = target; }
    void setPlayer(SceneObject target) { player = target; }

    // Where a world point falls in a map rectangle (screen pixels), for the player's current
    // place and heading.
    Vec2 mapPoint(const Vec3& world, const Rect& rect) const;
    // The player's heading in degrees clockwise from north (+Z); 0 without a player.
    float heading() const;
    // A goal's place on the map: inside the rectangle, or pinned to its edge (`pinned` true).
    Vec2 goalPoint(const Vec3& world, const Rect& rect, bool& pinned) const;

    // The goal markers drawn now (active in the hierarchy), in drawing order.
    std::vector<MinimapMarker*> goals() const;

    void paintUi(UiPainter& painter, const Rect& rect, float scale) override;

private:
    RoadNetwork* roads() const;
    mutable Ref<RoadNetwork> found_;   // the scene's first network, when `network` is not set
    Vec3 centre() const;
    Vec3 forwardDir() const;
};

} // namespace ll
