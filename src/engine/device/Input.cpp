/*
 * Builds each frame's touches, keys, text and axes from a queue of events. BeginFrame clears what
 * belonged to the last frame, then hands events in order to Apply, which answers false when an
 * event would hide something that the frame has still to show. That event then stays queued for
 * the next frame, as a rule with everything behind it. The getters read the finished state, which
 * stays put until the next BeginFrame, apart from axes and the text input switch, which can be set
 * at any time.
 */
#include "engine/device/Input.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "engine/device/Display.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Numeric.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"

namespace Tessel {

Input& Input::Instance() {
    static Input input;
    return input;
}

void Input::Queue(InputEvent event) {
    _queue.push_back(std::move(event));
}

void Input::BeginFrame() {
    // Runs before the queue is read, so what the sources queue takes part in this same frame.
    _sources();
    // An ended touch has been visible for one frame by now. Dropping it also lets a waiting press
    // of the same finger in.
    std::erase_if(_touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : _touches) {
        // Touches that live on count as still until a move arrives below.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    _fingersThisFrame.clear();
    _pressed.clear();
    _released.clear();
    _inputString.clear();
    // While a field has the keyboard, a key's release that waits for the next frame holds back only
    // that key: the typing behind it (presses that type text, their text and other releases) goes
    // on, in order, so that fast typing is not taken one key a frame. Anything else waits behind it.
    std::set<std::string> waiting;
    for (auto it = _queue.begin(); it != _queue.end();) {
        // A press counts as typing only if its text comes right behind it and no release of that
        // key is waiting. Typing "a", "b", "a" quickly gives: "a" goes down, its release waits,
        // "b" goes through with its text, and the second "a" stops the loop, because it may not
        // overtake its own release.
        const bool typing = it->kind == InputEvent::Kind::Text || it->kind == InputEvent::Kind::KeyUp ||
                            (it->kind == InputEvent::Kind::KeyDown && std::next(it) != _queue.end() &&
                             std::next(it)->kind == InputEvent::Kind::Text && !waiting.contains(it->name));
        if (!waiting.empty() && !typing) break;
        if (Apply(*it)) {
            it = _queue.erase(it);
        } else if (_textInput && it->kind == InputEvent::Kind::KeyUp) {
            // The release stays in the queue and the loop steps over it. Its name is noted so that
            // later presses of this key hold back.
            waiting.insert(it->name);
            ++it;
        } else {
            break;
        }
    }
    // Settled once for the frame: if the field gives up the keyboard later in the frame, the same
    // press still does not reach the game as a back key.
    _backToField = _textInput && _pressed.contains("escape");
    const float dt = Clock::Instance().unscaledDeltaTime();
    // Set after the events, so that touches which began in this frame get it too.
    for (Touch& t : _touches) t.deltaTime = dt;
}

void Input::set_textInputActive(bool on) {
    // Copied just on the change from off to on; turning it on again must not add keys pressed for
    // the field since.
    if (on && !_textInput) _heldForGame = _held;
    if (!on) _heldForGame.clear();
    _textInput = on;
}

// The pointer leads into _touches and holds only until that vector next changes.
Touch* Input::FindTouch(std::int32_t finger) {
    auto it = std::find_if(_touches.begin(), _touches.end(), [&](const Touch& t) { return t.fingerId == finger; });
    return it == _touches.end() ? nullptr : &*it;
}

bool Input::Apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::PointerDown: {
            // A finger that is still down or was already used this frame makes the press wait. For
            // down, down without an up, the first frame ends the old touch, the next drops it and
            // begins the new one.
            if (_fingersThisFrame.contains(e.finger) || FindTouch(e.finger)) {
                if (Touch* t = FindTouch(e.finger);
                    t && t->phase != TouchPhase::Ended && !_fingersThisFrame.contains(e.finger)) {
                    // A press without a release: the old touch ends first.
                    t->phase = TouchPhase::Ended;
                    _fingersThisFrame.insert(e.finger);
                }
                return false;
            }
            _fingersThisFrame.insert(e.finger);
            _touches.push_back(Touch{e.finger, e.position, {}, 0, 1, TouchPhase::Began});
            if (e.finger == 0) _mouse = e.position;
            return true;
        }
        case Kind::PointerMove: {
            Touch* t = FindTouch(e.finger);
            // A touch that began in this frame keeps its starting position and phase until the
            // next, so the game sees where it was pressed.
            if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Began)) return false;
            if (e.finger == 0) _mouse = e.position;
            // A mouse moved with no button down has no touch, but its position is still followed.
            if (!t) return true;
            // Several moves in a frame add up: steps of 3 and 4 pixels give a delta of 7.
            t->deltaPosition = t->deltaPosition + (e.position - t->position);
            t->position = e.position;
            if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
            return true;
        }
        case Kind::PointerUp: {
            Touch* t = FindTouch(e.finger);
            // A release without a press is used up; keeping it would block the queue for good.
            if (!t) return true;
            // A press and release queued together show as Began in one frame and Ended in the
            // next.
            if (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended) return false;
            t->deltaPosition = t->deltaPosition + (e.position - t->position);
            t->position = e.position;
            t->phase = TouchPhase::Ended;
            _fingersThisFrame.insert(e.finger);
            if (e.finger == 0) _mouse = e.position;
            return true;
        }
        case Kind::KeyDown:
            // A field counts every press, so one press may follow the key's release in the frame.
            if (_pressed.contains(e.name) || (_released.contains(e.name) && !_textInput)) return false;
            // Pressing a key that is already held changes nothing, so GetKeyDown is true just for
            // a real change.
            if (_held.insert(e.name).second) _pressed.insert(e.name);
            return true;
        case Kind::KeyUp:
            // A key pressed in this frame must show as held for the whole of it, so its release
            // waits.
            if (_pressed.contains(e.name) || _released.contains(e.name)) return false;
            if (_held.erase(e.name)) _released.insert(e.name);
            // Once let go, the key types normally when it is next pressed.
            _heldForGame.erase(e.name);
            return true;
        case Kind::Text:
            // Drops the repeats of a key held since before the field took the keyboard. Text
            // without a named key is always taken.
            if (e.repeatOf.empty() || !_heldForGame.contains(e.repeatOf)) _inputString += e.name;
            return true;
        case Kind::Axis:
            SetAxis(e.name, e.value);
            return true;
        case Kind::Acceleration:
            _acceleration = e.vector;
            return true;
        case Kind::Resize:
            // For this kind the position carries width and height. SetSize also resizes an open
            // window.
            Display::Instance().SetSize(SaturateCast<std::int32_t>(e.position.x),
                                        SaturateCast<std::int32_t>(e.position.y));
            return true;
        case Kind::Focus:
            FrameLoop::Instance().SendFocus(e.value != 0);
            return true;
        case Kind::Pause:
            FrameLoop::Instance().SendPause(e.value != 0);
            return true;
        case Kind::LowMemory:
            FrameLoop::Instance().SendLowMemory();
            return true;
        case Kind::Quit:
            FrameLoop::Instance().Quit(0);
            return true;
    }
    return true;
}

Touch Input::GetTouch(std::int32_t index) const {
    // With two touches, indices 0 and 1 are valid and 2 raises. The caller gets a copy, so it may
    // keep it past the frame.
    if (index < 0 || index >= touchCount())
        throw IndexError("there is no touch " + std::to_string(index) + " of " + std::to_string(touchCount()));
    return _touches[static_cast<std::size_t>(index)];
}

// True from the frame of the press up to, but not including, the frame of the release, where
// GetMouseButtonUp takes over.
bool Input::GetMouseButton(std::int32_t button) const {
    if (button != 0) return false;
    auto it = std::find_if(_touches.begin(), _touches.end(), [](const Touch& t) { return t.fingerId == 0; });
    return it != _touches.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled;
}

bool Input::GetMouseButtonDown(std::int32_t button) const {
    if (button != 0) return false;
    auto it = std::find_if(_touches.begin(), _touches.end(), [](const Touch& t) { return t.fingerId == 0; });
    return it != _touches.end() && it->phase == TouchPhase::Began;
}

bool Input::GetMouseButtonUp(std::int32_t button) const {
    if (button != 0) return false;
    auto it = std::find_if(_touches.begin(), _touches.end(), [](const Touch& t) { return t.fingerId == 0; });
    return it != _touches.end() && it->phase == TouchPhase::Ended;
}

float Input::GetAxis(const std::string& name) const {
    // A value once set wins over the keys from then on, even when it is 0, and also while a field
    // has the keyboard.
    if (auto it = _axes.find(name); it != _axes.end()) return it->second;
    // Keys that type into a text field steer nothing meanwhile.
    if (_textInput) return 0;
    auto key = [this](const char* a, const char* b) { return GetKey(a) || GetKey(b) ? 1.0f : 0.0f; };
    // Opposite keys cancel out: "right" and "a" together give 1 - 1 = 0. Holding both "right" and
    // "d" still gives 1.
    if (name == "Horizontal") return key("right", "d") - key("left", "a");
    if (name == "Vertical") return key("up", "w") - key("down", "s");
    return 0;
}

void Input::SetAxis(const std::string& name, float value) {
    // A value of 2.5 is stored as 1.
    _axes[name] = Mathf::Clamp(value, -1.0f, 1.0f);
}

}  // namespace Tessel

namespace Tessel {

void DescribeInput(TypeRegistry& types) {
    types.Enum<TouchPhase>("Tessel.TouchPhase")
        .Value("Began", TouchPhase::Began)
        .Value("Moved", TouchPhase::Moved)
        .Value("Stationary", TouchPhase::Stationary)
        .Value("Ended", TouchPhase::Ended)
        .Value("Canceled", TouchPhase::Canceled);
    types.Class<Touch>("Tessel.Touch")
        .Field<&Touch::fingerId>("fingerId")
        .Field<&Touch::position>("position")
        .Field<&Touch::deltaPosition>("deltaPosition")
        .Field<&Touch::deltaTime>("deltaTime")
        .Field<&Touch::tapCount>("tapCount")
        .Field<&Touch::phase>("phase");
    // An empty type to hang the names on. The members below reach the one Input through
    // Instance(), so scripts need no object of it.
    struct InputTag {};
    types.Class<InputTag>("Tessel.Input")
        .StaticProperty<[] { return Input::Instance().touchCount(); }>("touchCount")
        .Function<[](std::int32_t i) { return Input::Instance().GetTouch(i); }>("GetTouch")
        .Function<[](std::int32_t b) { return Input::Instance().GetMouseButton(b); }>("GetMouseButton")
        .Function<[](std::int32_t b) { return Input::Instance().GetMouseButtonDown(b); }>("GetMouseButtonDown")
        .Function<[](std::int32_t b) { return Input::Instance().GetMouseButtonUp(b); }>("GetMouseButtonUp")
        .StaticProperty<[] { return Input::Instance().mousePosition(); }>("mousePosition")
        .Function<[](const std::string& k) { return Input::Instance().GetKey(k); }>("GetKey")
        .Function<[](const std::string& k) { return Input::Instance().GetKeyDown(k); }>("GetKeyDown")
        .Function<[](const std::string& k) { return Input::Instance().GetKeyUp(k); }>("GetKeyUp")
        .StaticProperty<[] { return Input::Instance().anyKey(); }>("anyKey")
        .StaticProperty<[] { return Input::Instance().anyKeyDown(); }>("anyKeyDown")
        .StaticProperty<[] { return Input::Instance().backPressed(); }>("backPressed")
        .Function<[](const std::string& a) { return Input::Instance().GetAxis(a); }>("GetAxis")
        .Function<[](const std::string& a, float v) { Input::Instance().SetAxis(a, v); }>("SetAxis")
        .StaticProperty<[] { return Input::Instance().inputString(); }>("inputString")
        .StaticProperty<[] { return Input::Instance().textInputActive(); }>("textInputActive")
        .StaticProperty<[] { return Input::Instance().acceleration(); }>("acceleration")
        .StaticProperty<[] { return Input::Instance().simulateMouseWithTouches; },
                        [](bool on) { Input::Instance().simulateMouseWithTouches = on; }>("simulateMouseWithTouches");
}

}  // namespace Tessel
