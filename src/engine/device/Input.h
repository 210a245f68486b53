#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"

namespace Tessel {

enum class TouchPhase : std::int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

/// One finger in the current frame. Positions are screen pixels from the lower left.
struct Touch {
    std::int32_t fingerId = 0;
    Vector2 position, deltaPosition;
    float deltaTime = 0;
    std::int32_t tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

/// Something that happened to the device, queued until the next frame's input step.
struct InputEvent {
    enum class Kind : std::uint8_t {
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        Text,
        Axis,
        Acceleration,
        Resize,
        Focus,
        Pause,
        LowMemory,
        Quit,
    };
    Kind kind = Kind::PointerMove;
    std::int32_t finger = 0;  // pointers; the mouse is finger 0
    Vector2 position;         // pointers: screen pixels from the lower left; resize: width, height
    std::string name;         // keys ("a", "escape", "return", "left"), axes; text typed
    float value = 0;          // axes; focus and pause: 1 for gained or paused
    Vector3 vector;           // acceleration, in g
    std::string repeatOf;     // text: the held key whose repeat typed it, where the device says so
};

/// The frame's touches, keys, axes, typed text and acceleration, built from the events queued since
/// the last frame. One frame sees at most one press and one release of each finger or key, so a
/// quick tap queued at once takes two frames and no press is lost; while a field has the keyboard,
/// keys typed behind such a tap still come in its first frame. Main thread only.
class Input {
public:
    static Input& Instance();

    void Queue(InputEvent event);
    /// Something that queues events of its own at the start of every input step (a script of
    /// timed input).
    void AddSource(Delegate<void()> source) { _sources.Add(std::move(source)); }
    /// Applies the queued events: called once a frame, at the input stage. Resizes, focus, pause,
    /// low memory and quit are passed on to the display and the frame loop.
    void BeginFrame();
    std::size_t queued() const { return _queue.size(); }

    std::int32_t touchCount() const { return static_cast<std::int32_t>(_touches.size()); }
    /// Raises IndexError outside 0..touchCount-1.
    Touch GetTouch(std::int32_t index) const;
    const std::vector<Touch>& touches() const { return _touches; }

    /// Button 0 is finger 0.
    bool GetMouseButton(std::int32_t button) const;
    bool GetMouseButtonDown(std::int32_t button) const;
    bool GetMouseButtonUp(std::int32_t button) const;
    Vector3 mousePosition() const { return {_mouse.x, _mouse.y, 0}; }

    bool GetKey(const std::string& key) const { return _held.contains(key); }
    bool GetKeyDown(const std::string& key) const { return _pressed.contains(key); }
    bool GetKeyUp(const std::string& key) const { return _released.contains(key); }
    bool anyKey() const { return !_held.empty() || !_touches.empty(); }
    bool anyKeyDown() const { return !_pressed.empty(); }
    /// The back key of a phone: escape on a desktop. While a text field has the keyboard the key is
    /// the field's (it puts the keyboard away, as a phone's back key does), not the game's.
    bool backPressed() const { return GetKeyDown("escape") && !_backToField; }

    /// A named axis in -1..1: the value set for it, else "Horizontal" and "Vertical" from the arrow
    /// and the a, d, w, s keys, which count for nothing while typed text is wanted.
    float GetAxis(const std::string& name) const;
    void SetAxis(const std::string& name, float value);

    /// The text typed since the last frame. A key that was held already when typed text came to
    /// be wanted types nothing by its repeats until it is released: it was pressed for the game.
    const std::string& inputString() const { return _inputString; }
    Vector3 acceleration() const { return _acceleration; }
    /// Whether typed text is wanted (a text field has focus): a phone shows its keyboard, a desktop
    /// turns its text input on. Off by default, so that keys do not also arrive as text.
    bool textInputActive() const { return _textInput; }
    void set_textInputActive(bool on);
    /// Whether the mouse counts as finger 0 (on by default).
    bool simulateMouseWithTouches = true;

private:
    Input() = default;
    /// Applies one event; false when it must wait for the next frame.
    bool Apply(const InputEvent& event);
    Touch* FindTouch(std::int32_t finger);

    std::deque<InputEvent> _queue;
    Multicast<void()> _sources;
    std::vector<Touch> _touches;
    std::set<std::int32_t> _fingersThisFrame;
    std::set<std::string> _held, _pressed, _released;
    std::set<std::string> _heldForGame;  // held since before typed text was wanted
    std::unordered_map<std::string, float> _axes;
    std::string _inputString;
    Vector3 _acceleration{0, -1, 0};
    Vector2 _mouse;
    bool _textInput = false;
    bool _backToField = false;  // this frame's back key went to the field that had the keyboard
};

}  // namespace Tessel
