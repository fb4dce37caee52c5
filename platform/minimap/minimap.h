#pragma once
// Minimap: a small map of the streets round the tracked player, in a corner of the play screen.
// It sits on a UI object (its rectangle is the map) and paints, clipped to that rectangle: the
// ground, the areas and places marked with a MinimapMarker (water, parks, the hospital), every
// street of the road network, the way to the current goal, the markers of goals (one beyond the
// edge of the map is pinned to the edge, pointing the way), and the player as an arrow in the
// middle showing the heading. With `headingUp` the map turns so that the player always faces the
// top of the map; otherwise north (+Z) is up.
//
// The current goal is the shown goal marker with the lowest `order` (the level's next gate, the
// accident, the destination: whichever is on). The way to it follows the streets; it is searched
// again when the goal changes or moves, or when the player leaves it, never every frame. A player
// off the streets (a helicopter) gets the straight line.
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
    // Drawing order among markers of the same kind (lower first); among goals, the lowest shown
    // one is the current goal.
    int order = 0;
    // How it is drawn: "dot", "hospital" (a white square with a red cross), "crash" (a warning
    // sign), "gate" (a ring).
    std::string icon = "dot";
    // A goal in words, for the line of advice ("Drive to the crash on Market Street").
    std::string label;

    static void reflect(TypeBuilder<MinimapMarker>& t);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // The markers that are drawn now (active in the hierarchy), in scene order.
    static std::vector<MinimapMarker*> shown();
    bool isGoal() const { return kind == "goal"; }
    bool isArea() const { return kind == "area"; }
};

// One icon of the minimap's legend: a UI object that paints the icon the map uses, beside a label.
class MinimapIcon : public Component, public UiCustomPaint {
    LL_COMPONENT(MinimapIcon)
public:
    // An icon of MinimapMarker, or "player" (the player's arrow) or "goal" (the current goal's ring).
    std::string icon = "dot";
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};

    static void reflect(TypeBuilder<MinimapIcon>& t);
    void paintUi(UiPainter& painter, const Rect& rect, float scale) override;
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
    Vec4 routeColor{1.0f, 0.78f, 0.1f, 1.0f};
    // Metres from the way at which the player counts as having left it (a new search).
    float strayDistance = 12.0f;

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
    // The goal the player is sent to now, or null.
    MinimapMarker* currentGoal() const;

    // Keeps the way to the current goal up to date (a search only when it changed or was left).
    void lateUpdate() override;
    void updateRoute();
    // The way still ahead: the player's place on it first, the goal last; empty without one.
    const std::vector<Vec3>& route() const { return ahead_; }
    // Its length in metres, and how many searches have been made.
    float routeLength() const { return aheadLength_; }
    int routeSearches() const { return searches_; }
    // Degrees between the player's heading and the way 15 m on (positive: to the right).
    float routeTurn() const;

    // One marker icon, `r` pixels in radius, as the map and its legend draw it.
    static void paintIcon(UiPainter& painter, const std::string& icon, const Vec2& at, float r, const Vec4& color,
                          const Vec4& outline);
    // The player's arrow, pointing along `up` (screen), `s` pixels in size.
    static void paintPlayer(UiPainter& painter, const Vec2& at, const Vec2& up, float s, const Vec4& color,
                            const Vec4& outline);

    void paintUi(UiPainter& painter, const Rect& rect, float scale) override;

private:
    RoadNetwork* roads() const;
    mutable Ref<RoadNetwork> found_;   // the scene's first network, when `network` is not set
    // The way: as searched, and the part still ahead of the player.
    std::vector<Vec3> way_;
    std::vector<Vec3> ahead_;
    float aheadLength_ = 0.0f;
    size_t cursor_ = 0;          // the way's segment the player is on
    ComponentHandle wayGoal_;
    Vec3 wayGoalAt_{0.0f};
    bool hasWay_ = false;
    int searches_ = 0;
    Vec3 searchedFrom_{0.0f};
    bool onStreets_ = false;
    // The player's place at the last upkeep, and how long it has faced against the way.
    static constexpr float kJump = 4.0f;          // metres in one frame: put there, not driven
    static constexpr float kAgainstTime = 2.0f;   // seconds
    Vec3 lastAt_{0.0f};
    float againstFor_ = 0.0f;
    float routeTurnFrom(const Vec3& at) const;
    Vec3 centre() const;
    Vec3 forwardDir() const;
};

} // namespace ll
