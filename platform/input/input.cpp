/*
 * Turns key and pointer events, which may arrive at any moment between frames, into state that
 * stays steady for a frame. Held flags and positions change at once, while press and release edges
 * wait as pending until beginFrame rolls them into the public flags and then runs the frame steps.
 * Pointer events also go into a queue in order of arrival, which takePointerEvents empties. Key
 * names pass through canonicalKey, so differently cased spellings share one entry.
 */
#include "platform/input/input.h"

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

#include "platform/host/log.h"

namespace ll {
namespace {

// Two stages: setKey writes the pending flags, beginFrame moves them to down and up, where they
// last for one frame.
struct KeyState {
    bool held = false;
    bool pendingDown = false;   // since the last roll
    bool pendingUp = false;
    bool down = false;          // this frame
    bool up = false;
};

struct TouchRecord {
    Touch touch;
    bool pendingBegan = false;
    bool pendingEnded = false;
};

struct State {
    std::unordered_map<std::string, KeyState> keys;
    std::vector<TouchRecord> records;
    std::vector<Touch> touches;   // public view of `records`
    std::vector<PointerInput> queue;
    Vec2 lastPosition{0.0f};
    // A vector and not a map, so that steps run in the order they were first added.
    std::vector<std::pair<std::string, std::function<void()>>> frameSteps;
    Input::PressCatcher pressCatcher;
};

State& state() {
    static State s;
    return s;
}

// Events nobody takes (no UI installed) must not pile up without end; the oldest go first.
constexpr size_t kMaxQueuedEvents = 1024;

void enqueue(const PointerInput& e) {
    auto& q = state().queue;
    // Removing half at once (512 of 1024) avoids shifting the whole queue for each further event.
    if (q.size() >= kMaxQueuedEvents) q.erase(q.begin(), q.begin() + static_cast<long>(q.size() / 2));
    q.push_back(e);
}

// Must follow each change to `records`, or the public list would show old positions and flags.
void refreshTouches() {
    State& s = state();
    s.touches.clear();
    for (const TouchRecord& r : s.records) s.touches.push_back(r.touch);
}

const std::vector<std::string>& keyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (char c = 'A'; c <= 'Z'; ++c) n.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
        for (const char* k : {"Space", "Escape", "Return", "Tab", "Backspace", "Left", "Right", "Up", "Down", "LeftShift",
                              "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt"})
            n.emplace_back(k);
        for (int i = 1; i <= 12; ++i) n.push_back("F" + std::to_string(i));
        return n;
    }();
    return names;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Null both for an unknown name and for a key with no entry since the last reset; callers read
// either as not pressed.
const KeyState* findKey(std::string_view name) {
    const std::string k = Input::canonicalKey(name);
    if (k.empty()) return nullptr;
    auto it = state().keys.find(k);
    return it == state().keys.end() ? nullptr : &it->second;
}

TouchRecord* findTouch(int id) {
    for (TouchRecord& r : state().records)
        if (r.touch.id == id && r.touch.held) return &r;
    return nullptr;
}

} // namespace

std::string Input::canonicalKey(std::string_view name) {
    for (const std::string& k : keyNames())
        if (k == name) return k;
    // Letters in either case; named keys too ("space", "ESCAPE").
    for (const std::string& k : keyNames())
        if (sameIgnoringCase(k, name)) return k;
    return {};
}

bool Input::isKnownKey(std::string_view name) { return !canonicalKey(name).empty(); }

void Input::setKey(std::string_view name, bool held) {
    const std::string k = canonicalKey(name);
    if (k.empty()) {
        Log::error("Input: unknown key name \"" + std::string(name) + "\"");
        return;
    }
    KeyState& ks = state().keys[k];
    // Repeated downs from a key that is already held give no further edge.
    if (ks.held == held) return;
    ks.held = held;
    // A press and release between two rolls sets both flags, so a quick tap still shows down and
    // up in the next frame although key() is already false.
    if (held) ks.pendingDown = true;
    else ks.pendingUp = true;
}

bool Input::key(std::string_view name) {
    const KeyState* k = findKey(name);
    return k && k->held;
}
bool Input::keyDown(std::string_view name) {
    const KeyState* k = findKey(name);
    return k && k->down;
}
bool Input::keyUp(std::string_view name) {
    const KeyState* k = findKey(name);
    return k && k->up;
}
bool Input::anyKey() {
    for (const auto& [name, k] : state().keys)
        if (k.held) return true;
    return false;
}

std::string Input::keyNameForSdlScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return std::string(1, static_cast<char>('A' + (sc - SDL_SCANCODE_A)));
    // SDL orders the digits 1 to 9 and then 0, so 0 cannot share this arithmetic and is handled in
    // the switch.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return std::string(1, static_cast<char>('1' + (sc - SDL_SCANCODE_1)));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return "F" + std::to_string(1 + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return "0";
        case SDL_SCANCODE_SPACE: return "Space";
        case SDL_SCANCODE_ESCAPE: return "Escape";
        case SDL_SCANCODE_RETURN: return "Return";
        case SDL_SCANCODE_TAB: return "Tab";
        case SDL_SCANCODE_BACKSPACE: return "Backspace";
        case SDL_SCANCODE_LEFT: return "Left";
        case SDL_SCANCODE_RIGHT: return "Right";
        case SDL_SCANCODE_UP: return "Up";
        case SDL_SCANCODE_DOWN: return "Down";
        case SDL_SCANCODE_LSHIFT: return "LeftShift";
        case SDL_SCANCODE_RSHIFT: return "RightShift";
        case SDL_SCANCODE_LCTRL: return "LeftControl";
        case SDL_SCANCODE_RCTRL: return "RightControl";
        case SDL_SCANCODE_LALT: return "LeftAlt";
        case SDL_SCANCODE_RALT: return "RightAlt";
        default: return {};
    }
}

void Input::pointerDown(int id, Vec2 position) {
    State& s = state();
    if (TouchRecord* r = findTouch(id)) {
        // A second down without an up (a lost event): end the old press first.
        pointerUp(id, r->touch.position);
    }
    // A catcher that returns true swallows the press: no record is made, so later moves and the up
    // for that id find nothing and are ignored too.
    if (s.pressCatcher) {
        // A copy: what the catcher runs may install another one.
        const PressCatcher catcher = s.pressCatcher;
        if (catcher(id, position)) return;
    }
    TouchRecord r;
    r.touch.id = id;
    r.touch.position = position;
    r.touch.startPosition = position;
    r.touch.held = true;
    r.pendingBegan = true;
    s.records.push_back(r);
    s.lastPosition = position;
    enqueue({id, PointerPhase::Down, position});
    refreshTouches();
}

void Input::setPressCatcher(PressCatcher catcher) { state().pressCatcher = std::move(catcher); }

void Input::pointerMove(int id, Vec2 position) {
    State& s = state();
    TouchRecord* r = findTouch(id);
    // Movement with no button or finger down is dropped and does not change pointerPosition.
    if (!r) return;
    r->touch.position = position;
    s.lastPosition = position;
    enqueue({id, PointerPhase::Move, position});
    refreshTouches();
}

void Input::pointerUp(int id, Vec2 position) {
    State& s = state();
    TouchRecord* r = findTouch(id);
    if (!r) return;
    r->touch.position = position;
    r->touch.held = false;
    // The record stays listed, no longer held, so that the next frame can report the end.
    r->pendingEnded = true;
    s.lastPosition = position;
    enqueue({id, PointerPhase::Up, position});
    refreshTouches();
}

Vec2 Input::pointerPosition() {
    const State& s = state();
    // The front is the oldest touch still recorded; with none left, the last known position is
    // given.
    return s.touches.empty() ? s.lastPosition : s.touches.front().position;
}
bool Input::pointerHeld() {
    const State& s = state();
    return !s.touches.empty() && s.touches.front().held;
}
bool Input::pointerWentDown() {
    const State& s = state();
    return !s.touches.empty() && s.touches.front().began;
}
bool Input::pointerWentUp() {
    const State& s = state();
    return !s.touches.empty() && s.touches.front().ended;
}
const std::vector<Touch>& Input::touches() { return state().touches; }
int Input::touchCount() {
    int n = 0;
    // Ended touches stay in the list for a while, so its size would count too many.
    for (const Touch& t : state().touches) n += t.held ? 1 : 0;
    return n;
}

// Call once per frame, before game code reads the edges. A release appears as `ended` after the
// next roll, and the roll after that removes the touch.
void Input::beginFrame() {
    State& s = state();
    for (auto& [name, k] : s.keys) {
        k.down = k.pendingDown;
        k.up = k.pendingUp;
        k.pendingDown = k.pendingUp = false;
    }
    // Touches that ended in an earlier frame go; the rest take the edges seen since the last roll.
    std::erase_if(s.records, [](const TouchRecord& r) { return !r.touch.held && !r.pendingEnded; });
    for (TouchRecord& r : s.records) {
        r.touch.began = r.pendingBegan;
        r.touch.ended = r.pendingEnded;
        r.pendingBegan = r.pendingEnded = false;
    }
    refreshTouches();
    // Steps run last, so they see this frame's edges. A step must not add one under a new key,
    // since that could move the vector being walked.
    for (const auto& [key, step] : s.frameSteps)
        if (step) step();
}

void Input::addFrameStep(const std::string& key, std::function<void()> step) {
    for (auto& [k, f] : state().frameSteps)
        if (k == key) {
            // Replacing in place keeps the step's position and stops a repeated setup from running
            // it twice.
            f = std::move(step);
            return;
        }
    state().frameSteps.emplace_back(key, std::move(step));
}

std::vector<PointerInput> Input::takePointerEvents() {
    std::vector<PointerInput> out;
    // The swap leaves the queue empty, so each event is handed out once.
    out.swap(state().queue);
    return out;
}

// Frame steps and the press catcher stay installed. A press still down is forgotten without an Up
// event, and its later up is ignored.
void Input::reset() {
    State& s = state();
    s.keys.clear();
    s.records.clear();
    s.touches.clear();
    s.queue.clear();
    s.lastPosition = Vec2(0.0f);
}

} // namespace ll
