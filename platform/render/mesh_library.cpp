/*
 * Keeps a table of named mesh recipes and builds each mesh the first time it is asked for. The
 * recipes are gathered once, sorted by name, and a mesh's position in that order is its id.
 * Lookups by name turn into an id first, then into a cached mesh, full or coarse. Draw ids put
 * both versions in one number range, the coarse ones above the full ones. Wheel and body layouts
 * of vehicles come from a separate map with its own list of names.
 */
#include "platform/render/mesh_library.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/render/building_sizes.h"
#include "platform/render/models.h"

namespace ll {

namespace {

using Maker = std::function<Mesh(const std::string&)>;
// Builds the coarse version of a model (drawn far away and into shadow maps).
using FarMaker = std::function<Mesh(const std::string&)>;

// One model with its recipes and its cached results. An empty makeFar marks a model without a
// coarse version; built and far stay null until first asked for. The meshes sit behind unique_ptr,
// so callers can hold plain pointers to them while the library lives.
struct Entry {
    std::string name;
    Maker make;
    FarMaker makeFar;
    std::unique_ptr<Mesh> built;
    std::unique_ptr<Mesh> far;
};

// Paint 1 on white makes the whole shape take the MeshRenderer colour, unless fn sets another
// material.
Mesh primitive(const std::string& name, const std::function<void(MeshBuilder&)>& fn) {
    MeshBuilder b;
    b.material(Material::of(0xFFFFFF, 1.0f));
    fn(b);
    return b.build(name);
}

// An Entry without its caches. The braced list in makers() copies its elements, which Entry's
// unique_ptr members would not allow.
struct MakerEntry {
    std::string name;
    Maker make;
    FarMaker makeFar;
};

std::vector<MakerEntry> makers() {
    using namespace models;
    // Rows with two values leave makeFar empty, so far() falls back to the full mesh for them.
    std::vector<MakerEntry> m = {
        {"box", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.box(Vec3(1.0f)); }); }},
        {"cylinder", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.cylinder(0.5f, 1.0f, 20); }); }},
        {"sphere", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.sphere(0.5f, 18, 12); }); }},
        {"cone", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.cone(0.5f, 1.0f, 20); }); }},
        {"capsule", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.capsule(0.5f, 2.0f, 16, 8); }); }},
        {"plane", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.plane(Vec2(1.0f)); }); }},
        {"quad", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.quad(Vec2(1.0f)); }); }},
        {"ramp", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.wedge(Vec3(1.0f)); }); }},
        {"wedge", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.wedge(Vec3(1.0f)); }); }},
        {"disc", [](const std::string& n) { return primitive(n, [](MeshBuilder& b) { b.disc(0.5f, 24); }); }},


        {"wheel_truck", [](const std::string& n) { return wheelMesh(n, 0.5f, 0.42f); }},
        {"wheel_van", [](const std::string& n) { return wheelMesh(n, 0.4f, 0.3f); }},
        {"wheel_car", [](const std::string& n) { return wheelMesh(n, 0.33f, 0.24f); }},

        {"rotor_main", rotorMain},
        {"rotor_tail", rotorTail},


        {"stretcher", stretcher},


        {"rock", rock},
        {"water", water},
        {"ground", ground},
        {"road_crossing", [](const std::string& n) { return road(n, 1); }},
        {"traffic_lamp", trafficLamp},
        {"traffic_cone", trafficCone},
        {"barrier", barrier},
        {"bench", bench},
        {"fire", fire},
        {"marker", marker},
    };
    // Models with a coarse version: fn(name, far).
    auto lod = [&m](const std::string& n, std::function<Mesh(const std::string&, bool)> fn) {
        // Both closures hold their own copy of fn, because they run long after makers() has
        // returned.
        m.push_back({n, [fn](const std::string& name) { return fn(name, false); },
                     [fn](const std::string& name) { return fn(name, true); }});
    };
    // "truck" and "truck_p1" share variant 0, so they have the same shape but are built and cached
    // apart.
    const std::pair<const char*, int> trucks[] = {{"truck", 0}, {"truck_p1", 0}, {"truck_p3", 1}, {"truck_p4", 2}};
    for (const auto& [n, variant] : trucks) {
        const int v = variant;
        lod(n, [v](const std::string& name, bool far) { return truck(name, v, true, far); });
        // The false leaves out the wheels. The "_body" ending must match the suffix that
        // baseVehicle() strips.
        lod(std::string(n) + "_body", [v](const std::string& name, bool far) { return truck(name, v, false, far); });
    }
    lod("ambulance", [](const std::string& n, bool far) { return ambulance(n, true, far); });
    lod("ambulance_body", [](const std::string& n, bool far) { return ambulance(n, false, far); });
    lod("van", [](const std::string& n, bool far) { return van(n, true, far); });
    lod("van_body", [](const std::string& n, bool far) { return van(n, false, far); });
    lod("bus", [](const std::string& n, bool far) { return bus(n, true, far); });
    lod("bus_body", [](const std::string& n, bool far) { return bus(n, false, far); });
    lod("helicopter", helicopter);
    const std::pair<const char*, int> people[] = {{"person", 0}, {"person_female", 1}, {"paramedic", 2}, {"firefighter", 3}};
    for (const auto& [n, style] : people) {
        const int st = style;
        lod(n, [st](const std::string& name, bool far) { return person(name, st, far); });
    }
    // Buildings and pavements stand on the ground for good: their floors are left out.
    auto grounded = [](std::function<Mesh(const std::string&, bool)> fn) {
        // Wraps a recipe so that dropFloor() runs on the full and the coarse mesh alike. Use it
        // just for models whose underside can never come into view.
        return [fn](const std::string& name, bool far) {
            Mesh mesh = fn(name, far);
            mesh.dropFloor();
            return mesh;
        };
    };
    for (const BuildingSize& b : kBuildingSizes) {
        const int st = b.style;
        // A negative style in the size table stands for the hospital, which has a recipe of its
        // own; the others pass their style to building().
        if (st < 0) lod(std::string(b.mesh), grounded(hospital));
        else lod(std::string(b.mesh), grounded([st](const std::string& name, bool far) { return building(name, st, far); }));
    }
    lod("sidewalk", grounded(sidewalk));
    lod("traffic_light", trafficLight);
    lod("road", [](const std::string& n, bool far) { return road(n, 0, far); });
    lod("road_zebra", [](const std::string& n, bool far) { return road(n, 2, far); });
    lod("bridge", [](const std::string& n, bool far) { return road(n, 3, far); });
    lod("helipad", helipad);
    lod("fence", fence);
    lod("street_lamp", streetLamp);
    const std::pair<const char*, int> trees[] = {{"tree", 0}, {"tree_pine", 1}, {"bush", 2}};
    for (const auto& [n, style] : trees) {
        const int st = style;
        lod(n, [st](const std::string& name, bool far) { return tree(name, st, far); });
    }
    const std::pair<const char*, uint32_t> cars[] = {
        {"car", 0xF2F2F2},       {"car_red", 0xC0272D},   {"car_blue", 0x2D5DA8}, {"car_yellow", 0xE8B820},
        {"car_green", 0x3C8A4E}, {"car_white", 0xF2F2F2}, {"car_black", 0x2A2C30},
    };
    for (const auto& [n, paint] : cars) {
        const uint32_t p = paint;
        lod(n, [p](const std::string& name, bool far) { return car(name, p, true, far); });
        lod(std::string(n) + "_body", [p](const std::string& name, bool far) { return car(name, p, false, far); });
    }
    return m;
}

// entries and names run in parallel: the same index means the same model in both, and neither
// changes after construction. That is why names and makeFar are read without the lock; the mutex
// guards the built and far caches.
struct Library {
    std::vector<Entry> entries;   // sorted by name
    std::vector<std::string> names;
    std::mutex mutex;

    Library() {
        for (MakerEntry& e : makers()) entries.push_back({e.name, std::move(e.make), std::move(e.makeFar), nullptr, nullptr});
        // id() searches by halves and needs this order. Names are copied after the sort, so that
        // their indices match the entries. Adding a model shifts the ids of those sorted after it,
        // so an id should not be stored in place of a name.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        for (const Entry& e : entries) names.push_back(e.name);
    }
};

// Built on the first call, which the language makes safe when several threads arrive at once.
Library& library() {
    static Library lib;
    return lib;
}

// "truck_p1_body" gives "truck_p1"; a bare "_body" stays as it is, since the name must be longer
// than the suffix. The result points into the caller's characters and must not outlive them.
std::string_view baseVehicle(std::string_view name) {
    constexpr std::string_view suffix = "_body";
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
        name = name.substr(0, name.size() - suffix.size());
    return name;
}

} // namespace

const std::vector<std::string>& MeshLibrary::names() { return library().names; }

int MeshLibrary::id(std::string_view name) {
    const auto& n = library().names;
    // Lands on the first name not less than the one sought, so equality must still be checked:
    // "car_pink" lands on "car_red" and gives -1.
    auto it = std::lower_bound(n.begin(), n.end(), name, [](const std::string& a, std::string_view b) { return a < b; });
    return (it != n.end() && *it == name) ? static_cast<int>(it - n.begin()) : -1;
}

bool MeshLibrary::has(std::string_view name) { return id(name) >= 0; }

const Mesh* MeshLibrary::get(int i) {
    Library& lib = library();
    // Also catches the -1 that id() returns for an unknown name.
    if (i < 0 || i >= static_cast<int>(lib.entries.size())) return nullptr;
    // Held while the mesh is built, so two threads never build it twice. A recipe must not call
    // get() or far() itself, as it would wait on this same lock.
    std::lock_guard<std::mutex> lock(lib.mutex);
    Entry& e = lib.entries[i];
    if (!e.built) e.built = std::make_unique<Mesh>(e.make(e.name));
    return e.built.get();
}

const Mesh* MeshLibrary::far(int i) {
    Library& lib = library();
    if (i < 0 || i >= static_cast<int>(lib.entries.size())) return nullptr;
    Entry& e = lib.entries[i];
    // Must come before the lock: get() takes the same mutex, which cannot be locked twice by one
    // thread.
    if (!e.makeFar) return get(i);
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (!e.far) e.far = std::make_unique<Mesh>(e.makeFar(e.name));
    return e.far.get();
}

// With 100 models, model 7 has the coarse draw id 107, or stays 7 if it has no coarse version.
int MeshLibrary::farId(int i) {
    Library& lib = library();
    if (i < 0 || i >= static_cast<int>(lib.entries.size())) return -1;
    return lib.entries[i].makeFar ? i + static_cast<int>(lib.entries.size()) : i;
}

// Undoes farId(): with 100 models, 107 gives far(7) and 7 gives get(7). Ids below zero or from
// twice the count up end as null through the range checks there.
const Mesh* MeshLibrary::byDrawId(int drawId) {
    const int n = static_cast<int>(library().entries.size());
    return drawId >= n ? far(drawId - n) : get(drawId);
}

const Mesh* MeshLibrary::get(std::string_view name) { return get(id(name)); }

// The map is filled once and never changed, so the returned pointer stays valid. A new vehicle
// must be listed here as well as in makers(), or it gets null.
const VehicleModelInfo* MeshLibrary::vehicleInfo(std::string_view name) {
    static const std::unordered_map<std::string, VehicleModelInfo> infos = [] {
        std::unordered_map<std::string, VehicleModelInfo> m;
        for (const char* t : {"truck", "truck_p1", "truck_p3", "truck_p4"}) m[t] = models::truckInfo();
        m["ambulance"] = models::ambulanceInfo();
        m["van"] = models::vanInfo();
        m["bus"] = models::busInfo();
        for (const char* c : {"car", "car_red", "car_blue", "car_yellow", "car_green", "car_white", "car_black"})
            m[c] = models::carInfo();
        return m;
    }();
    auto it = infos.find(std::string(baseVehicle(name)));
    return it == infos.end() ? nullptr : &it->second;
}

std::string MeshLibrary::nameList() {
    std::string s;
    for (const std::string& n : names()) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

} // namespace ll
