// The vehicle and people models: rescue trucks, the ambulance, traffic, the helicopter, crews.
#include <cmath>
#include <initializer_list>

#include "platform/render/models.h"

namespace ll::models {

using namespace palette;

Material glass() { return Material::of(kGlass).shiny(0.9f); }

void wheel(MeshBuilder& b, const Vec3& c, float radius, float width, int outward, bool far) {
    const Material saved = b.currentMaterial();
    if (far && outward != 0) {
        // Far away a wheel is a tread and its outer face.
        b.material(Material::of(kTyre));
        b.cylinderX(c, radius, width, 8, MeshBuilder::kNoCaps);
        const glm::mat4 xf = b.currentTransform();
        b.transform(xf * glm::translate(glm::mat4(1.0f), Vec3(c.x + outward * width * 0.5f, c.y, c.z)) *
                    glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f * outward), Vec3(0, 0, 1)));
        b.material(Material::of(kRim).shiny(0.5f)).disc(radius * 0.9f, 8);
        b.transform(xf);
        b.material(saved);
        return;
    }
    // Segments in fours, so that a corner of the tyre touches the ground right under the axle.
    // A wheel on a vehicle shows one face; the inner one is hidden in the wheel well.
    const int seg = far ? 8 : 12;
    b.material(Material::of(kTyre));
    b.cylinderX(c, radius, width, seg, outward == 0 ? MeshBuilder::kBothCaps : MeshBuilder::kNoCaps);
    const glm::mat4 xf = b.currentTransform();
    for (int side : {1, -1}) {
        if (outward != 0 && side != outward) continue;
        const float x = c.x + side * width * 0.5f;
        auto face = [&](float out) {
            b.transform(xf * glm::translate(glm::mat4(1.0f), Vec3(x + side * out, c.y, c.z)) *
                        glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f * side), Vec3(0, 0, 1)));
        };
        if (outward != 0) {
            face(0.0f);
            b.material(Material::of(kTyre)).disc(radius, seg);
        }
        // Rim and hub: discs just outside the tyre's face.
        face(0.012f);
        b.material(Material::of(kRim).shiny(0.7f)).disc(radius * 0.62f, far ? 8 : 12);
        if (!far) {
            face(0.024f);
            b.material(Material::of(kDark)).disc(radius * 0.2f, 6);
        }
    }
    b.transform(xf);
    b.material(saved);
}

namespace {

using F = MeshBuilder::BoxFaces;

// Panels below the body line with gaps where the wheels turn: from zRear to zFront, leaving
// [axle - gap, axle + gap] open, plus a dark wheel well behind each gap.
void skirts(MeshBuilder& b, const Material& m, float width, float yBottom, float yTop, float zRear, float zFront,
            std::initializer_list<float> axles, float gap) {
    float z = zRear;
    const float h = yTop - yBottom, yc = (yBottom + yTop) * 0.5f;
    b.material(m);
    for (float axle : axles) {
        const float end = axle - gap;
        if (end > z + 0.01f) b.boxAt({0, yc, (z + end) * 0.5f}, {width, h, end - z});
        z = axle + gap;
    }
    if (zFront > z + 0.01f) b.boxAt({0, yc, (z + zFront) * 0.5f}, {width, h, zFront - z});
    // The wells' ends are the panels' ends, their tops in the body.
    b.material(Material::of(0x141416));
    for (float axle : axles) b.boxAt({0, yc + h * 0.2f, axle}, {width - 0.3f, h * 1.2f, gap * 2.0f}, F::kPosX | F::kNegX | F::kNegY);
}

// A glass pane lying on a slope from (yTop at zTop) down to (yBottom at zBottom), facing up and
// towards +Z when zBottom > zTop.
void slopePane(MeshBuilder& b, float width, float yTop, float zTop, float yBottom, float zBottom, float lift) {
    const Vec3 along(0, yTop - yBottom, zTop - zBottom);
    Vec3 n = glm::normalize(glm::cross(Vec3(1, 0, 0), along));
    if (zBottom < zTop) n = -n;
    const float hw = width * 0.5f;
    const Vec3 o = n * lift;
    if (zBottom > zTop)
        b.quadFace(Vec3(-hw, yBottom, zBottom) + o, Vec3(hw, yBottom, zBottom) + o, Vec3(hw, yTop, zTop) + o,
                   Vec3(-hw, yTop, zTop) + o);
    else
        b.quadFace(Vec3(hw, yBottom, zBottom) + o, Vec3(-hw, yBottom, zBottom) + o, Vec3(-hw, yTop, zTop) + o,
                   Vec3(hw, yTop, zTop) + o);
}

// A pair of boxes mirrored across X; `faces` are those of the box on the +X side (the other
// one gets their mirror image).
void mirrored(MeshBuilder& b, const Vec3& c, const Vec3& size, unsigned faces = F::kAllFaces) {
    b.boxAt({c.x, c.y, c.z}, size, faces);
    unsigned swapped = faces & ~(F::kPosX | F::kNegX);
    if (faces & F::kPosX) swapped |= F::kNegX;
    if (faces & F::kNegX) swapped |= F::kPosX;
    b.boxAt({-c.x, c.y, c.z}, size, c.x > 0.0f ? swapped : faces);
}

// Faces of a thin part laid on the outside of a body: the one facing out along x (+X for the
// +X side of a mirrored pair), or at the front. A part that stands out by a few centimetres (lamps,
// grilles) shows its top and sides too, close up: `kFrontPart`, `kRearPart`.
constexpr unsigned kOutX = F::kPosX;
constexpr unsigned kFront = F::kPosZ;
constexpr unsigned kFrontPart = F::kPosZ | F::kPosY | F::kPosX | F::kNegX;
constexpr unsigned kRearPart = F::kNegZ | F::kPosY | F::kPosX | F::kNegX;

Material siren(uint32_t color, uint8_t group) { return Material::of(color).flashGroup(group); }
Material lamp(uint32_t color, float glow = 1.0f) { return Material::of(color).glowing(glow); }

constexpr float kTruckAxle = 2.45f;
constexpr float kTruckWheelR = 0.5f;
constexpr float kTruckWheelW = 0.42f;
constexpr float kTruckWheelX = 1.06f;

} // namespace

VehicleModelInfo truckInfo() {
    VehicleModelInfo v;
    v.wheelMesh = "wheel_truck";
    v.wheelRadius = kTruckWheelR;
    v.wheelWidth = kTruckWheelW;
    v.wheels = {{-kTruckWheelX, kTruckWheelR, kTruckAxle}, {kTruckWheelX, kTruckWheelR, kTruckAxle},
                {-kTruckWheelX, kTruckWheelR, -kTruckAxle}, {kTruckWheelX, kTruckWheelR, -kTruckAxle}};
    v.bodyCenter = {0, 1.85f, 0};
    v.bodySize = {2.5f, 2.5f, 8.2f};
    return v;
}

Mesh truck(const std::string& name, int variant, bool withWheels, bool far) {
    MeshBuilder b;
    const Material red = Material::of(kFireRed, 1.0f).shiny(0.35f);
    const Material white = Material::of(kWhite, 1.0f).shiny(0.3f);
    const Material cab = variant == 1 ? white : red;
    const Material stripe = variant == 1 ? red : white;
    const Material dark = Material::of(kDark);
    const Material chrome = Material::of(kChrome).shiny(0.8f);
    const Material shutter = Material::of(0xB9BEC4).shiny(0.6f);
    const Material reflective = Material::of(0xF2C81E).glowing(0.25f);
    if (far) {
        // Seen from afar (and by the sun): no undersides, and of the parts on the panels only
        // their outer faces.
        const unsigned noBottom = F::kAllFaces & ~F::kNegY;
        const float top = variant == 1 ? 3.05f : (variant == 2 ? 2.1f : 2.75f);
        b.material(dark).boxAt({0, 0.83f, 0}, {2.2f, 0.46f, 8.2f}, F::kSides);
        b.material(cab).boxAt({0, 1.92f, 2.95f}, {2.5f, 2.14f, 2.3f}, noBottom);
        b.material(glass()).boxAt({0, 2.45f, 3.95f}, {2.2f, 0.85f, 0.3f}, F::kPosZ);
        b.material(stripe).boxAt({0, 1.62f, 0.9f}, {2.52f, 0.14f, 6.45f}, F::kSides);
        b.material(red).boxAt({0, (1.06f + top) * 0.5f, -1.175f}, {2.5f, top - 1.06f, 5.85f}, noBottom);
        b.material(shutter).boxAt({0, (1.12f + std::min(top, 2.6f)) * 0.5f + 0.1f, -1.2f}, {2.56f, std::min(top, 2.6f) - 1.3f, 4.0f},
                                  F::kPosX | F::kNegX);
        b.material(lamp(kHeadlight)).boxAt({0, 1.3f, 4.12f}, {2.1f, 0.22f, 0.05f}, F::kPosZ | F::kPosY);
        b.material(siren(kSirenRed, 1)).boxAt({-0.43f, 3.1f, 3.25f}, {0.78f, 0.2f, 0.3f}, noBottom);
        b.material(siren(kSirenBlue, 2)).boxAt({0.43f, 3.1f, 3.25f}, {0.78f, 0.2f, 0.3f}, noBottom);
        b.material(lamp(kTailLight, 0.8f)).boxAt({0, 1.25f, -4.12f}, {2.26f, 0.3f, 0.05f}, F::kNegZ | F::kPosY);
        if (variant == 0) {
            b.material(chrome);
            mirrored(b, {0.42f, 3.3f, -0.55f}, {0.09f, 0.14f, 6.9f}, noBottom);
            b.boxAt({0, 3.0f, -3.1f}, {1.1f, 0.5f, 1.0f}, noBottom);
        } else if (variant == 1) {
            b.material(Material::of(0x6C737A)).boxAt({0, 3.25f, -1.2f}, {1.9f, 0.4f, 3.6f}, noBottom);
            b.material(dark).boxAt({-0.6f, 3.55f, -3.3f}, {0.1f, 1.0f, 0.1f});
            b.material(lamp(0xFFFBEA)).boxAt({-0.6f, 4.1f, -3.3f}, {0.7f, 0.26f, 0.2f});
        } else {
            b.material(Material::of(kFireRed, 1.0f).shiny(0.5f)).at({0, 2.75f, -1.3f}, {90, 0, 0}).cylinder(0.95f, 5.4f, 10).identity();
        }
        if (withWheels)
            for (const Vec3& w : truckInfo().wheels) wheel(b, w, kTruckWheelR, kTruckWheelW, w.x > 0 ? 1 : -1, true);
        return b.build(name);
    }

    // Chassis and the panels below the body line.
    b.material(dark).boxAt({0, 0.7f, 0}, {2.0f, 0.3f, 7.9f});
    skirts(b, variant == 1 ? red : cab, 2.5f, 0.62f, 1.06f, -4.1f, 4.1f, {-kTruckAxle, kTruckAxle}, 0.62f);

    // Cab (the upper part stands on the lower). Glass, grille and lamps lie a few centimetres
    // proud of the panels: only their outer faces show. Stripes and shutters keep their tops,
    // which catch the sky as thin bright lines.
    const unsigned band = F::kSides | F::kPosY;
    b.material(cab).boxAt({0, 1.455f, 2.95f}, {2.5f, 0.8f, 2.3f});
    b.boxAt({0, 2.42f, 2.85f}, {2.5f, 1.14f, 2.1f}, F::kAllFaces & ~F::kNegY);
    b.material(glass()).boxAt({0, 2.45f, 3.905f}, {2.2f, 0.85f, 0.04f}, kFrontPart);
    mirrored(b, {1.255f, 2.5f, 3.25f}, {0.04f, 0.62f, 1.0f}, kOutX);
    mirrored(b, {1.255f, 2.5f, 2.25f}, {0.04f, 0.62f, 0.6f}, kOutX);
    b.material(stripe).boxAt({0, 1.62f, 2.95f}, {2.52f, 0.14f, 2.32f}, band);
    b.material(dark).boxAt({0, 1.35f, 4.115f}, {1.5f, 0.45f, 0.04f}, kFrontPart);
    b.material(chrome).boxAt({0, 0.86f, 4.13f}, {2.56f, 0.26f, 0.24f});
    if (!far)
        for (float y : {1.22f, 1.36f, 1.5f}) b.boxAt({0, y, 4.14f}, {1.4f, 0.04f, 0.02f}, kFront | F::kPosY);
    b.material(lamp(kHeadlight));
    mirrored(b, {0.9f, 1.3f, 4.12f}, {0.36f, 0.22f, 0.05f}, kFrontPart);
    b.material(lamp(kAmber, 0.7f));
    mirrored(b, {1.16f, 1.3f, 4.12f}, {0.14f, 0.12f, 0.05f}, kFrontPart);
    if (!far) {
        b.material(dark);
        mirrored(b, {1.43f, 2.35f, 3.7f}, {0.08f, 0.38f, 0.2f});
        mirrored(b, {1.33f, 2.45f, 3.7f}, {0.2f, 0.04f, 0.04f});
    }
    // Roof light bar (on the cab's roof, the sirens on the bar) and grille flashers.
    b.material(dark).boxAt({0, 3.04f, 3.25f}, {1.7f, 0.1f, 0.34f}, F::kAllFaces & ~F::kNegY);
    b.material(siren(kSirenRed, 1)).boxAt({-0.43f, 3.17f, 3.25f}, {0.78f, 0.16f, 0.3f}, F::kAllFaces & ~F::kNegY);
    b.material(siren(kSirenBlue, 2)).boxAt({0.43f, 3.17f, 3.25f}, {0.78f, 0.16f, 0.3f}, F::kAllFaces & ~F::kNegY);
    b.material(siren(kSirenBlue, 1)).boxAt({-0.45f, 1.66f, 4.125f}, {0.2f, 0.08f, 0.04f}, kFrontPart);
    b.material(siren(kSirenRed, 2)).boxAt({0.45f, 1.66f, 4.125f}, {0.2f, 0.08f, 0.04f}, kFrontPart);

    // Body behind the cab.
    const float bodyTop = variant == 1 ? 3.05f : (variant == 2 ? 2.1f : 2.75f);
    const float bodyH = bodyTop - 1.06f;
    b.material(red).boxAt({0, 1.06f + bodyH * 0.5f, -1.175f}, {2.5f, bodyH, 5.85f});
    if (variant == 1) {
        b.material(white).boxAt({0, 2.85f, -1.175f}, {2.52f, 0.36f, 5.87f}, band);
        b.material(reflective).boxAt({0, 1.45f, -1.175f}, {2.52f, 0.1f, 5.87f}, band);
    } else {
        b.material(white).boxAt({0, 1.62f, -1.175f}, {2.52f, 0.14f, 5.87f}, band);
    }
    // Equipment shutters along both sides.
    const float shutterTop = variant == 2 ? 2.0f : bodyTop - (variant == 1 ? 0.45f : 0.12f);
    const float shutterBottom = 1.12f;
    const float sh = shutterTop - shutterBottom, sy = (shutterTop + shutterBottom) * 0.5f;
    for (float z : {0.85f, -0.7f, -3.6f}) {
        const float len = z < -3.0f ? 0.8f : 1.35f;
        b.material(shutter);
        mirrored(b, {1.258f, sy, z}, {0.03f, sh, len}, kOutX | F::kPosY | F::kPosZ | F::kNegZ);
        if (far) continue;
        b.material(Material::of(0x8C9298));
        for (float f : {0.33f, 0.66f}) mirrored(b, {1.275f, shutterBottom + sh * f, z}, {0.02f, 0.03f, len - 0.05f}, kOutX | F::kPosY);
    }
    // Rear: lights, step, door.
    b.material(lamp(kTailLight, 0.8f));
    mirrored(b, {1.0f, 1.25f, -4.115f}, {0.26f, 0.3f, 0.05f}, kRearPart);
    b.material(lamp(kAmber, 0.6f));
    mirrored(b, {1.0f, 1.5f, -4.115f}, {0.26f, 0.12f, 0.05f}, kRearPart);
    b.material(chrome).boxAt({0, 0.72f, -4.2f}, {2.2f, 0.1f, 0.36f});
    b.material(shutter).boxAt({0, (shutterBottom + shutterTop) * 0.5f, -4.112f}, {1.3f, sh, 0.03f}, kRearPart);

    if (variant == 0) {
        // Turntable ladder resting on the roof.
        const Material grey = Material::of(0x9098A0).shiny(0.4f);
        // The turntable stands on the body, the ladder's base on the turntable; the rungs end in
        // the rails.
        b.material(grey).at({0, 2.88f, -3.1f}).cylinder(0.6f, 0.26f, 16, MeshBuilder::kTopCap).identity();
        b.material(red).boxAt({0, 3.15f, -3.1f}, {1.1f, 0.36f, 1.0f}, F::kAllFaces & ~F::kNegY);
        b.material(chrome);
        mirrored(b, {0.42f, 3.3f, -0.55f}, {0.09f, 0.14f, 6.9f});
        for (float z = -3.85f; z <= 2.75f; z += far ? 0.88f : 0.44f)
            b.boxAt({0, 3.3f, z}, {0.76f, 0.05f, 0.07f}, F::kAllFaces & ~(F::kPosX | F::kNegX));
        b.material(grey).boxAt({0, 3.0f, 1.55f}, {0.95f, 0.4f, 0.2f});
        if (!far) {
            b.material(lamp(0xFFFFFF, 0.6f));
            mirrored(b, {0.42f, 3.42f, 2.85f}, {0.1f, 0.08f, 0.06f});
        }
    } else if (variant == 1) {
        // Heavy rescue: roof rails, equipment boxes and a light mast.
        b.material(chrome);
        mirrored(b, {1.15f, 3.25f, -1.2f}, {0.05f, 0.05f, 5.6f});
        for (float z : {-3.9f, -1.2f, 1.5f}) mirrored(b, {1.15f, 3.14f, z}, {0.05f, 0.18f, 0.05f});
        b.material(Material::of(0x6C737A).shiny(0.3f));
        b.boxAt({-0.5f, 3.27f, -0.4f}, {1.0f, 0.42f, 1.6f});
        b.boxAt({0.55f, 3.22f, -2.0f}, {0.9f, 0.32f, 1.2f});
        b.material(Material::of(kAmber)).boxAt({0.55f, 3.22f, 0.3f}, {0.8f, 0.3f, 0.9f});
        b.material(dark).boxAt({-0.6f, 3.55f, -3.3f}, {0.1f, 1.0f, 0.1f});
        b.material(lamp(0xFFFBEA)).boxAt({-0.6f, 4.1f, -3.3f}, {0.7f, 0.26f, 0.2f});
        b.material(siren(kAmber, 1)).boxAt({-0.8f, 3.12f, -4.0f}, {0.35f, 0.12f, 0.12f});
        b.material(siren(kAmber, 2)).boxAt({0.8f, 3.12f, -4.0f}, {0.35f, 0.12f, 0.12f});
    } else {
        // Pumper: a water tank with bands, hose reels and a monitor.
        b.material(Material::of(kFireRed, 1.0f).shiny(0.5f)).at({0, 2.75f, -1.3f}, {90, 0, 0}).cylinder(0.95f, 5.4f, 18).identity();
        b.material(white);
        for (float z : {-3.2f, -1.3f, 0.6f}) b.at({0, 2.75f, z}, {90, 0, 0}).cylinder(0.97f, 0.16f, 18, MeshBuilder::kNoCaps).identity();
        b.material(Material::of(kDark));
        b.cylinderX({0.75f, 1.55f, -4.32f}, 0.38f, 0.5f, 14);
        b.cylinderX({-0.75f, 1.55f, -4.32f}, 0.38f, 0.5f, 14);
        b.material(Material::of(0xE8C020));
        b.cylinderX({0.75f, 1.55f, -4.32f}, 0.3f, 0.52f, 14);
        b.cylinderX({-0.75f, 1.55f, -4.32f}, 0.3f, 0.52f, 14);
        b.material(chrome).at({0, 3.8f, 0.8f}).cylinder(0.14f, 0.2f, 10).identity();
        b.at({0, 3.95f, 1.15f}, {70, 0, 0}).cylinder(0.07f, 0.8f, 8).identity();
        b.material(shutter);
        mirrored(b, {1.258f, 1.55f, 1.2f}, {0.03f, 0.75f, 0.9f}, kOutX | F::kPosY | F::kPosZ | F::kNegZ);
        b.material(Material::of(0x303236));
        for (float z : {1.0f, 1.4f}) mirrored(b, {1.28f, 1.65f, z}, {0.03f, 0.16f, 0.16f}, kOutX | F::kPosY | F::kPosZ | F::kNegZ);
    }

    if (withWheels)
        for (const Vec3& w : truckInfo().wheels) wheel(b, w, kTruckWheelR, kTruckWheelW, w.x > 0 ? 1 : -1, far);
    return b.build(name);
}

VehicleModelInfo ambulanceInfo() {
    VehicleModelInfo v;
    v.wheelMesh = "wheel_van";
    v.wheelRadius = 0.4f;
    v.wheelWidth = 0.3f;
    v.wheels = {{-0.94f, 0.4f, 1.85f}, {0.94f, 0.4f, 1.85f}, {-0.94f, 0.4f, -1.85f}, {0.94f, 0.4f, -1.85f}};
    v.bodyCenter = {0, 1.7f, 0};
    v.bodySize = {2.2f, 2.3f, 6.0f};
    return v;
}

Mesh ambulance(const std::string& name, bool withWheels, bool far) {
    MeshBuilder b;
    const Material white = Material::of(kWhite, 1.0f).shiny(0.35f);
    const Material red = Material::of(0xD42020);
    const Material dark = Material::of(kDark);
    if (far) {
        // Seen from afar (and by the sun): no undersides, the windscreen against the cab, the
        // lamps and the stripe flat on the panels.
        const unsigned noBottom = F::kAllFaces & ~F::kNegY;
        b.material(white).boxAt({0, 1.68f, -1.125f}, {2.2f, 2.34f, 3.75f}, noBottom);
        b.boxAt({0, 1.4f, 1.4f}, {2.02f, 1.8f, 1.3f}, noBottom);
        b.boxAt({0, 0.92f, 2.55f}, {2.02f, 0.84f, 0.9f}, noBottom);
        b.material(glass()).boxAt({0, 1.82f, 2.15f}, {1.9f, 0.8f, 0.2f}, noBottom & ~F::kNegZ);
        b.material(red).boxAt({0, 1.05f, 0.0f}, {2.22f, 0.26f, 6.02f}, F::kSides);
        b.material(siren(kSirenRed, 1)).boxAt({-0.43f, 2.42f, 1.35f}, {0.8f, 0.2f, 0.28f}, noBottom);
        b.material(siren(kSirenBlue, 2)).boxAt({0.43f, 2.42f, 1.35f}, {0.8f, 0.2f, 0.28f}, noBottom);
        b.material(lamp(kHeadlight)).boxAt({0, 1.15f, 3.005f}, {1.84f, 0.18f, 0.04f}, F::kPosZ | F::kPosY);
        if (withWheels)
            for (const Vec3& w : ambulanceInfo().wheels) wheel(b, w, 0.4f, 0.3f, w.x > 0 ? 1 : -1, true);
        return b.build(name);
    }

    skirts(b, white, 2.2f, 0.5f, 0.86f, -3.0f, 3.0f, {-1.85f, 1.85f}, 0.5f);
    // Box body, cab and hood: the cab's back is against the body, its front behind the slope
    // and the hood, the hood's top under the slope. Stripes, emblems, glass and lamps lie a few
    // centimetres proud of the panels: their backs and undersides go, their tops and edges stay.
    const unsigned band = F::kSides | F::kPosY;
    const unsigned onSide = F::kAllFaces & ~(F::kNegX | F::kNegY);   // on the +X side; mirrored
    b.material(white).boxAt({0, 1.855f, -1.125f}, {2.2f, 1.99f, 3.75f});
    b.boxAt({0, 1.58f, 1.425f}, {2.1f, 1.44f, 1.35f}, F::kAllFaces & ~(F::kPosZ | F::kNegZ));
    b.boxAt({0, 1.1f, 2.55f}, {2.1f, 0.48f, 0.9f}, F::kAllFaces & ~(F::kPosY | F::kNegZ));
    // Windscreen over the slope from the roof of the cab down to the hood.
    b.material(white).at({0, 1.82f, 2.55f}).wedge({2.1f, 0.96f, 0.9f}).identity();
    b.material(glass());
    slopePane(b, 1.9f, 2.2467f, 2.15f, 1.3933f, 2.95f, 0.02f);
    // Stripes and emblems.
    b.material(red).boxAt({0, 1.05f, 0.0f}, {2.22f, 0.26f, 6.02f}, band);
    b.boxAt({0, 2.5f, -1.125f}, {2.22f, 0.1f, 3.77f}, band);
    for (float x : {1.111f, -1.111f}) {
        const unsigned faces = F::kAllFaces & ~(F::kNegY | (x > 0 ? F::kNegX : F::kPosX));
        b.boxAt({x, 1.85f, -1.3f}, {0.02f, 0.72f, 0.22f}, faces);
        b.boxAt({x, 1.85f, -1.3f}, {0.02f, 0.22f, 0.72f}, faces);
    }
    b.boxAt({0, 2.2f, -3.011f}, {0.2f, 0.6f, 0.02f}, kRearPart);
    b.boxAt({0, 2.2f, -3.011f}, {0.6f, 0.2f, 0.02f}, kRearPart);
    // Windows.
    b.material(glass());
    mirrored(b, {1.053f, 1.85f, 1.45f}, {0.04f, 0.55f, 0.95f}, onSide);
    mirrored(b, {1.105f, 2.25f, 0.2f}, {0.04f, 0.38f, 0.7f}, onSide);
    mirrored(b, {0.5f, 1.95f, -3.015f}, {0.7f, 0.5f, 0.03f}, kRearPart);
    // Door line at the back.
    if (!far) b.material(Material::of(0x9A9EA4)).boxAt({0, 1.7f, -3.012f}, {0.03f, 1.9f, 0.02f}, kRearPart);
    // Lights: the bar on the cab's roof, the sirens on the bar, flashers on the body's corners.
    const unsigned noBottom = F::kAllFaces & ~F::kNegY;
    b.material(Material::of(kDark)).boxAt({0, 2.34f, 1.35f}, {1.7f, 0.08f, 0.32f}, noBottom);
    b.material(siren(kSirenRed, 1)).boxAt({-0.43f, 2.45f, 1.35f}, {0.8f, 0.15f, 0.28f}, noBottom);
    b.material(siren(kSirenBlue, 2)).boxAt({0.43f, 2.45f, 1.35f}, {0.8f, 0.15f, 0.28f}, noBottom);
    b.material(siren(kSirenRed, 2)).boxAt({-0.95f, 2.78f, 0.76f}, {0.22f, 0.12f, 0.06f}, F::kAllFaces & ~F::kNegZ);
    b.material(siren(kSirenBlue, 1)).boxAt({0.95f, 2.78f, 0.76f}, {0.22f, 0.12f, 0.06f}, F::kAllFaces & ~F::kNegZ);
    b.material(siren(kSirenRed, 1)).boxAt({-0.95f, 2.78f, -3.02f}, {0.22f, 0.12f, 0.06f}, F::kAllFaces & ~F::kPosZ);
    b.material(siren(kSirenBlue, 2)).boxAt({0.95f, 2.78f, -3.02f}, {0.22f, 0.12f, 0.06f}, F::kAllFaces & ~F::kPosZ);
    b.material(lamp(kHeadlight));
    mirrored(b, {0.74f, 1.15f, 3.005f}, {0.36f, 0.18f, 0.04f}, kFrontPart);
    b.material(lamp(kTailLight, 0.8f));
    mirrored(b, {0.98f, 1.1f, -3.015f}, {0.18f, 0.36f, 0.04f}, kRearPart);
    b.material(dark).boxAt({0, 1.0f, 3.006f}, {1.0f, 0.22f, 0.03f}, kFrontPart);
    b.boxAt({0, 0.66f, 3.03f}, {2.24f, 0.22f, 0.2f}, F::kAllFaces & ~F::kNegZ);
    b.boxAt({0, 0.66f, -3.03f}, {2.24f, 0.22f, 0.2f}, F::kAllFaces & ~F::kPosZ);
    if (!far) mirrored(b, {1.16f, 1.9f, 2.05f}, {0.1f, 0.3f, 0.16f});

    if (withWheels)
        for (const Vec3& w : ambulanceInfo().wheels) wheel(b, w, 0.4f, 0.3f, w.x > 0 ? 1 : -1, far);
    return b.build(name);
}

VehicleModelInfo carInfo() {
    VehicleModelInfo v;
    v.wheelMesh = "wheel_car";
    v.wheelRadius = 0.33f;
    v.wheelWidth = 0.24f;
    v.wheels = {{-0.78f, 0.33f, 1.35f}, {0.78f, 0.33f, 1.35f}, {-0.78f, 0.33f, -1.35f}, {0.78f, 0.33f, -1.35f}};
    v.bodyCenter = {0, 0.85f, 0};
    v.bodySize = {1.8f, 1.1f, 4.3f};
    return v;
}

Mesh car(const std::string& name, uint32_t paint, bool withWheels, bool far) {
    MeshBuilder b;
    const Material body = Material::of(paint, 1.0f).shiny(0.6f);
    const Material dark = Material::of(kDark);
    if (far) {
        // A body narrow enough for the wheels to show, a glass cabin on it, a roof on that and
        // the lamps on its ends; no undersides.
        const unsigned noBottom = F::kAllFaces & ~F::kNegY;
        b.material(body).boxAt({0, 0.6f, 0}, {1.62f, 0.56f, 4.3f}, noBottom);
        b.material(glass()).boxAt({0, 1.12f, -0.25f}, {1.58f, 0.48f, 2.5f}, noBottom);
        b.material(body).boxAt({0, 1.39f, -0.25f}, {1.6f, 0.07f, 1.75f}, noBottom);
        b.material(lamp(kHeadlight)).boxAt({0, 0.76f, 2.16f}, {1.5f, 0.12f, 0.04f}, F::kPosZ | F::kPosY);
        b.material(lamp(kTailLight, 0.7f)).boxAt({0, 0.78f, -2.16f}, {1.5f, 0.12f, 0.04f}, F::kNegZ | F::kPosY);
        if (withWheels)
            for (const Vec3& w : carInfo().wheels) wheel(b, w, 0.33f, 0.24f, w.x > 0 ? 1 : -1, true);
        return b.build(name);
    }
    skirts(b, body, 1.8f, 0.3f, 0.66f, -2.15f, 2.15f, {-1.35f, 1.35f}, 0.4f);
    b.material(body).boxAt({0, 0.77f, 0}, {1.8f, 0.22f, 4.3f});
    // Cabin on the body: glass all round, roof and pillars in body colour.
    b.material(glass()).boxAt({0, 1.12f, -0.25f}, {1.58f, 0.48f, 1.7f}, F::kAllFaces & ~F::kNegY);
    b.at({0, 1.12f, 0.95f}).wedge({1.58f, 0.48f, 0.7f}).identity();
    b.at({0, 1.12f, -1.35f}, {0, 180, 0}).wedge({1.58f, 0.48f, 0.5f}).identity();
    b.material(body).boxAt({0, 1.39f, -0.25f}, {1.6f, 0.07f, 1.75f});
    b.boxAt({0, 1.12f, -0.2f}, {1.6f, 0.48f, 0.1f}, F::kAllFaces & ~F::kNegY);
    // Lights, bumpers, grille: their backs against the body.
    b.material(lamp(kHeadlight));
    mirrored(b, {0.6f, 0.76f, 2.152f}, {0.36f, 0.12f, 0.04f}, kFrontPart);
    b.material(lamp(kTailLight, 0.7f));
    mirrored(b, {0.6f, 0.78f, -2.152f}, {0.36f, 0.12f, 0.04f}, kRearPart);
    b.material(dark).boxAt({0, 0.42f, 2.17f}, {1.82f, 0.16f, 0.12f}, F::kAllFaces & ~F::kNegZ);
    b.boxAt({0, 0.42f, -2.17f}, {1.82f, 0.16f, 0.12f}, F::kAllFaces & ~F::kPosZ);
    if (!far) {
        b.boxAt({0, 0.6f, 2.156f}, {0.7f, 0.12f, 0.03f}, kFrontPart);
        b.material(Material::of(0xE8E8E0)).boxAt({0, 0.6f, -2.16f}, {0.5f, 0.12f, 0.02f}, kRearPart);
        b.material(body);
        mirrored(b, {0.86f, 1.0f, 0.55f}, {0.12f, 0.08f, 0.14f});
    }
    if (withWheels)
        for (const Vec3& w : carInfo().wheels) wheel(b, w, 0.33f, 0.24f, w.x > 0 ? 1 : -1, far);
    return b.build(name);
}

VehicleModelInfo vanInfo() {
    VehicleModelInfo v;
    v.wheelMesh = "wheel_van";
    v.wheelRadius = 0.4f;
    v.wheelWidth = 0.3f;
    v.wheels = {{-0.88f, 0.4f, 1.6f}, {0.88f, 0.4f, 1.6f}, {-0.88f, 0.4f, -1.6f}, {0.88f, 0.4f, -1.6f}};
    v.bodyCenter = {0, 1.4f, 0};
    v.bodySize = {2.0f, 1.9f, 5.0f};
    return v;
}

Mesh van(const std::string& name, bool withWheels, bool far) {
    MeshBuilder b;
    const Material body = Material::of(0xECECE8, 1.0f).shiny(0.35f);
    if (far) {
        // No undersides; the windscreen shows its front, top and sides, the lamps their front and top.
        const unsigned noBottom = F::kAllFaces & ~F::kNegY;
        b.material(body).boxAt({0, 1.47f, -0.55f}, {2.0f, 1.66f, 3.9f}, noBottom);
        b.boxAt({0, 0.96f, 1.95f}, {1.82f, 0.64f, 1.1f}, noBottom);
        b.material(glass()).boxAt({0, 1.77f, 1.6f}, {1.8f, 0.8f, 0.3f}, noBottom & ~F::kNegZ);
        b.material(lamp(kHeadlight)).boxAt({0, 1.05f, 2.505f}, {1.7f, 0.16f, 0.03f}, F::kPosZ | F::kPosY);
        if (withWheels)
            for (const Vec3& w : vanInfo().wheels) wheel(b, w, 0.4f, 0.3f, w.x > 0 ? 1 : -1, true);
        return b.build(name);
    }
    skirts(b, body, 2.0f, 0.45f, 0.82f, -2.5f, 2.5f, {-1.6f, 1.6f}, 0.48f);
    b.material(body).boxAt({0, 1.56f, -0.55f}, {2.0f, 1.48f, 3.9f});
    b.boxAt({0, 1.05f, 1.95f}, {1.96f, 0.46f, 1.1f});
    b.at({0, 1.77f, 1.85f}).wedge({1.96f, 0.98f, 0.9f}).identity();
    b.material(glass());
    slopePane(b, 1.8f, 2.2056f, 1.45f, 1.3344f, 2.25f, 0.02f);
    if (!far) mirrored(b, {1.003f, 1.75f, 1.0f}, {0.02f, 0.55f, 0.75f});
    b.material(Material::of(0x2E7D5A, 1.0f)).boxAt({0, 1.2f, -0.55f}, {2.02f, 0.18f, 3.92f});
    b.material(lamp(kHeadlight));
    mirrored(b, {0.7f, 1.05f, 2.505f}, {0.3f, 0.16f, 0.03f});
    b.material(lamp(kTailLight, 0.7f));
    mirrored(b, {0.85f, 1.1f, -2.505f}, {0.16f, 0.3f, 0.03f});
    b.material(Material::of(kDark)).boxAt({0, 0.6f, 2.52f}, {2.02f, 0.2f, 0.12f});
    b.boxAt({0, 0.6f, -2.52f}, {2.02f, 0.2f, 0.12f});
    if (withWheels)
        for (const Vec3& w : vanInfo().wheels) wheel(b, w, 0.4f, 0.3f, w.x > 0 ? 1 : -1, far);
    return b.build(name);
}

VehicleModelInfo busInfo() {
    VehicleModelInfo v;
    v.wheelMesh = "wheel_truck";
    v.wheelRadius = 0.5f;
    v.wheelWidth = 0.42f;
    v.wheels = {{-1.02f, 0.5f, 3.4f}, {1.02f, 0.5f, 3.4f}, {-1.02f, 0.5f, -3.2f}, {1.02f, 0.5f, -3.2f}};
    v.bodyCenter = {0, 1.85f, 0};
    v.bodySize = {2.5f, 2.7f, 11.0f};
    return v;
}

Mesh bus(const std::string& name, bool withWheels, bool far) {
    MeshBuilder b;
    const Material body = Material::of(0xF0B429, 1.0f).shiny(0.4f);
    if (far) {
        b.material(body).boxAt({0, 1.8f, 0}, {2.3f, 2.7f, 11.0f}, F::kAllFaces & ~F::kNegY);
        b.material(glass()).boxAt({0, 2.35f, -0.1f}, {2.34f, 0.95f, 10.2f}, F::kPosX | F::kNegX);
        b.material(lamp(kAmber, 0.8f)).boxAt({0, 3.0f, 5.5f}, {1.4f, 0.25f, 0.04f}, F::kPosZ | F::kPosY);
        if (withWheels)
            for (const Vec3& w : busInfo().wheels) wheel(b, w, 0.5f, 0.42f, w.x > 0 ? 1 : -1, true);
        return b.build(name);
    }
    skirts(b, body, 2.5f, 0.4f, 1.05f, -5.5f, 5.5f, {-3.2f, 3.4f}, 0.62f);
    b.material(body).boxAt({0, 2.1f, 0}, {2.5f, 2.1f, 11.0f});
    b.material(Material::of(kWhite, 1.0f)).boxAt({0, 3.18f, 0}, {2.4f, 0.06f, 10.8f});
    b.material(glass());
    mirrored(b, {1.255f, 2.35f, -0.3f}, {0.02f, 0.95f, 9.4f});
    b.boxAt({0, 2.3f, 5.505f}, {2.3f, 1.3f, 0.02f});
    b.boxAt({0, 2.5f, -5.505f}, {2.0f, 0.7f, 0.02f});
    b.material(Material::of(0x4A4E54));
    b.boxAt({1.256f, 1.75f, 4.3f}, {0.02f, 2.1f, 1.1f});
    if (!far)
        for (float z = -4.5f; z <= 4.0f; z += 1.6f) mirrored(b, {1.262f, 2.35f, z}, {0.02f, 0.95f, 0.08f});
    b.material(lamp(kHeadlight));
    mirrored(b, {0.95f, 1.3f, 5.505f}, {0.3f, 0.18f, 0.03f});
    b.material(lamp(kTailLight, 0.7f));
    mirrored(b, {1.0f, 1.3f, -5.505f}, {0.2f, 0.35f, 0.03f});
    b.material(lamp(kAmber, 0.8f)).boxAt({0, 3.0f, 5.5f}, {1.4f, 0.25f, 0.04f});
    b.material(Material::of(kDark)).boxAt({0, 0.75f, 5.53f}, {2.52f, 0.25f, 0.12f});
    b.boxAt({0, 0.75f, -5.53f}, {2.52f, 0.25f, 0.12f});
    if (withWheels)
        for (const Vec3& w : busInfo().wheels) wheel(b, w, 0.5f, 0.42f, w.x > 0 ? 1 : -1, far);
    return b.build(name);
}

Mesh wheelMesh(const std::string& name, float radius, float width) {
    MeshBuilder b;
    wheel(b, Vec3(0.0f), radius, width);
    return b.build(name);
}

Mesh helicopter(const std::string& name, bool far) {
    MeshBuilder b;
    const Material white = Material::of(kWhite, 1.0f).shiny(0.5f);
    const Material red = Material::of(0xCC2222, 1.0f).shiny(0.5f);
    const Material dark = Material::of(0x33363B);
    // Fuselage: a white cabin over a red belly, a glass nose.
    const int seg = far ? 10 : 16, rings = far ? 6 : 10;
    b.material(white).at({0, 1.7f, -0.1f}).ellipsoid({1.2f, 1.1f, 2.5f}, seg, rings).identity();
    b.material(red).at({0, 1.25f, 0.0f}).ellipsoid({1.22f, 0.62f, 2.35f}, seg, rings - 2).identity();
    b.material(glass()).at({0, 1.85f, 1.25f}).ellipsoid({1.0f, 0.8f, 1.35f}, seg - 2, rings - 2).identity();
    b.material(white).boxAt({0, 2.6f, -0.4f}, {1.0f, 0.5f, 1.9f});
    b.material(dark);
    mirrored(b, {0.51f, 2.6f, -0.9f}, {0.02f, 0.3f, 0.6f}, kOutX);
    // The mast stands on the engine cover, the boom comes out of the cabin (its thin end is
    // the only cap that shows); struts end in the skids and the belly.
    b.material(dark).at({0, 2.92f, 0.3f}).cylinder(0.12f, 0.2f, 8, MeshBuilder::kTopCap).identity();
    // Tail boom, fins, stabiliser.
    b.material(white).at({0, 2.0f, -3.9f}, {-90, 0, 0}).frustum(0.42f, 0.18f, 4.6f, 12, MeshBuilder::kTopCap).identity();
    b.material(red).at({0, 2.0f, -4.6f}, {-90, 0, 0}).frustum(0.33f, 0.27f, 1.2f, 12, MeshBuilder::kNoCaps).identity();
    b.material(red).at({0, 2.45f, -6.2f}, {-18, 0, 0}).box({0.1f, 1.3f, 0.7f}).identity();
    b.material(white).boxAt({0, 2.0f, -5.5f}, {1.7f, 0.06f, 0.45f});
    b.material(red);
    mirrored(b, {0.85f, 2.1f, -5.5f}, {0.06f, 0.3f, 0.4f});
    b.material(dark).cylinderX({0.2f, 2.05f, -6.35f}, 0.08f, 0.25f, 8);
    // Skids and struts.
    b.material(dark);
    for (float x : {-1.05f, 1.05f}) {
        b.at({x, 0.07f, 0.15f}, {90, 0, 0}).cylinder(0.07f, 3.8f, 8).identity();
        b.at({x, 0.14f, 2.07f}, {60, 0, 0}).cylinder(0.07f, 0.3f, 8, MeshBuilder::kTopCap).identity();
        for (float z : {-0.9f, 1.1f})
            b.at({x * 0.85f, 0.5f, z}, {0, 0, x > 0 ? 20.0f : -20.0f}).cylinder(0.05f, 0.85f, 6, MeshBuilder::kNoCaps).identity();
    }
    // Lights: navigation red left, green right, a flashing beacon under the belly, a searchlight.
    // They glow (no shading shows their facets), so a few rings make the ball.
    const int ls = far ? 6 : 8, lr = far ? 2 : 4;
    b.material(lamp(0xFF2020)).boxAt({-1.2f, 1.55f, 0.2f}, {0.08f, 0.1f, 0.14f});
    b.material(lamp(0x20FF40)).boxAt({1.2f, 1.55f, 0.2f}, {0.08f, 0.1f, 0.14f});
    b.material(siren(kSirenRed, 1)).at({0, 0.66f, -0.6f}).sphere(0.1f, ls, lr).identity();
    b.material(siren(kSirenRed, 2)).at({0, 3.08f, -6.5f}).sphere(0.09f, ls, lr).identity();
    b.material(lamp(kHeadlight)).at({0.45f, 0.85f, 1.6f}).sphere(0.12f, ls, lr).identity();
    // Rescue cross on both doors.
    b.material(Material::of(0xCC2222));
    for (float x : {1.13f, -1.13f}) {
        b.boxAt({x, 2.0f, -0.5f}, {0.04f, 0.5f, 0.16f});
        b.boxAt({x, 2.0f, -0.5f}, {0.04f, 0.16f, 0.5f});
    }
    return b.build(name);
}

Mesh rotorMain(const std::string& name) {
    MeshBuilder b;
    const Material blade = Material::of(0x2A2C30).shiny(0.3f);
    b.material(Material::of(0x55595F)).cylinder(0.22f, 0.24f, 10);
    b.material(blade);
    for (float a : {0.0f, 90.0f}) b.at({0, 0.05f, 0}, {0, a, 0}).box({0.32f, 0.04f, 10.0f}).identity();
    b.material(Material::of(0xE8C020));
    for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
        const float r = glm::radians(a);
        b.boxAt({std::sin(r) * 4.8f, 0.075f, std::cos(r) * 4.8f}, {0.34f, 0.01f, 0.34f});
    }
    return b.build(name);
}

Mesh rotorTail(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(0x55595F)).cylinderX(Vec3(0.0f), 0.1f, 0.14f, 8);
    b.material(Material::of(0x2A2C30));
    b.boxAt({0.04f, 0, 0}, {0.03f, 1.5f, 0.16f});
    b.boxAt({0.04f, 0, 0}, {0.03f, 0.16f, 1.5f});
    b.material(Material::of(0xE8E8E8));
    b.boxAt({0.045f, 0.68f, 0}, {0.035f, 0.14f, 0.17f});
    b.boxAt({0.045f, -0.68f, 0}, {0.035f, 0.14f, 0.17f});
    return b.build(name);
}

Mesh person(const std::string& name, int style, bool far) {
    MeshBuilder b;
    const Material skin = Material::of(kSkin);
    Material shirt = Material::of(0xF4F4F4, 1.0f);
    Material trousers = Material::of(0x2F3E5C);
    Material hair = Material::of(0x3A2616);
    if (style == 2) {   // paramedic: green and reflective
        shirt = Material::of(0x2F8F4E);
        trousers = Material::of(0x2A5C3A);
    } else if (style == 3) {   // firefighter: dark coat with reflective bands
        shirt = Material::of(0x2E3034);
        trousers = Material::of(0x2E3034);
    }
    // Legs and shoes.
    b.material(style == 1 ? skin : trousers);
    mirrored(b, {0.1f, 0.46f, 0}, {style == 1 ? 0.12f : 0.16f, 0.82f, style == 1 ? 0.14f : 0.2f});
    if (!far) {
        b.material(Material::of(0x1E1E20));
        mirrored(b, {0.1f, 0.05f, 0.04f}, {0.16f, 0.1f, 0.28f});
    }
    if (style == 1) b.material(Material::of(0x8A3A6A, 1.0f)).at({0, 0.78f, 0}).frustum(0.3f, 0.2f, 0.42f, far ? 6 : 12).identity();
    // Torso, arms, hands.
    b.material(shirt).boxAt({0, 1.16f, 0}, {0.44f, 0.6f, 0.26f});
    mirrored(b, {0.29f, 1.14f, 0}, {0.12f, 0.58f, 0.14f});
    b.material(skin);
    if (!far) {
        mirrored(b, {0.29f, 0.8f, 0}, {0.1f, 0.12f, 0.12f});
        b.boxAt({0, 1.5f, 0}, {0.12f, 0.08f, 0.12f});
    }
    const int hs = far ? 6 : 10, hr = far ? 4 : 7;
    if (style >= 2) {
        b.material(Material::of(0xE9F04A).glowing(0.3f));
        b.boxAt({0, 1.06f, 0}, {0.46f, 0.06f, 0.28f});
        mirrored(b, {0.1f, 0.3f, 0}, {0.18f, 0.05f, 0.22f});
    }
    // Head and hair (a helmet for the firefighter).
    b.material(skin).at({0, 1.64f, 0}).ellipsoid({0.12f, 0.14f, 0.13f}, hs, hr).identity();
    if (style == 3) {
        b.material(Material::of(0xE8C020).shiny(0.6f)).at({0, 1.72f, 0}).ellipsoid({0.15f, 0.1f, 0.16f}, hs, hr - 1).identity();
        b.at({0, 1.69f, 0}).cylinder(0.2f, 0.02f, hs + 2).identity();
    } else if (style == 2) {
        b.material(Material::of(0x2A5C3A)).at({0, 1.74f, 0}).ellipsoid({0.125f, 0.06f, 0.135f}, hs, hr - 2).identity();
    } else {
        b.material(hair).at({0, 1.7f, -0.01f}).ellipsoid({0.126f, 0.09f, 0.136f}, hs, hr - 2).identity();
        if (style == 1) b.boxAt({0, 1.56f, -0.1f}, {0.24f, 0.3f, 0.06f});
    }
    return b.build(name);
}

Mesh stretcher(const std::string& name) {
    MeshBuilder b;
    b.material(Material::of(kChrome).shiny(0.7f));
    mirrored(b, {0.28f, 0.8f, 0}, {0.04f, 0.04f, 2.0f});
    for (float z : {-0.8f, 0.8f}) mirrored(b, {0.25f, 0.45f, z}, {0.04f, 0.7f, 0.04f});
    b.material(Material::of(kDark));
    for (float z : {-0.8f, 0.8f}) mirrored(b, {0.25f, 0.07f, z}, {0.06f, 0.14f, 0.14f});
    b.material(Material::of(0x2F6FB0, 1.0f)).boxAt({0, 0.88f, 0}, {0.56f, 0.12f, 1.9f});
    b.material(Material::of(0xF4F4F4)).boxAt({0, 0.96f, 0.75f}, {0.44f, 0.08f, 0.3f});
    return b.build(name);
}

} // namespace ll::models
