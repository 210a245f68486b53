#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "world/input/EasyDuck.h"

namespace Tessel {
class Camera;
class Canvas;
class Image;
class RectTransform;
class SceneObject;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

enum class StickType : std::int32_t {
    Static = 0,   // always shown; the thumb jumps to the finger at once
    Dynamic = 1,  // hidden until touched; the background goes where the finger goes down
    Magic = 2,    // always shown; the thumb stays at touch-down and follows from the next frame
};

/// The on-screen joystick: a touch area "DuckStick" under a hook object, a background "duckStick"
/// in it and a thumb "duckThumb" on that, all on layer 2 so the touch manager does not count them
/// as interface. It claims fingers that go down inside the area and reports its value, the thumb's
/// offset over `thumbRadius` (length at most 1), when use starts, in every later frame of use and
/// when use ends. With key simulation on, four keys, two named axes or a direction set by a script
/// drive it too. Sizes are interface units of the hook's canvas. Main thread only.
class DuckStick : public Duck {
public:
    using VectorCallback = Tessel::Delegate<void(Tessel::Vector2)>;
    using Callback = Tessel::Delegate<void()>;

    /// Makes a stick under `hockRoot` and registers it with the touch manager.
    static std::shared_ptr<DuckStick> AddDuckStick(StickType st, Tessel::SceneObject& hockRoot, VectorCallback OnStart,
                                                   VectorCallback OnTouch, Callback OnEnd);

    float bgSize() const { return bgsize; }
    void set_bgSize(float v);
    float thumbSize() const { return thumbsize; }
    void set_thumbSize(float v);
    Tessel::Vector2 stickRadius() const { return stickradius; }
    void set_stickRadius(Tessel::Vector2 v);
    bool Actived() const { return actived; }
    void set_Actived(bool on);
    bool keySimc() const { return keysimc; }
    void set_keySimc(bool on);
    /// The thumb's offset divided by thumbRadius.
    Tessel::Vector2 stick() const;
    bool onUse() const { return touchUse || keyUse; }

    bool Contains(Tessel::Vector2 screenPoint) override;
    /// Key simulation, once a frame from the touch manager.
    void Update() override;
    bool CanDuck(const DuckFinger& finger) override;
    void OnStart(const DuckFinger& finger) override;
    void OnTouch(const DuckFinger& finger) override;
    void OnEnd(const DuckFinger& finger) override;

    /// Reads the direction from these two input axes every frame.
    void SetAxis(const std::string& x, const std::string& y);
    void ClearAxis() { _axis = false; }
    /// A direction other than (0, 0) drives the stick while key simulation is on.
    void SetSimcDir(float x, float y);
    /// Once: out of the touch manager, ends any use, destroys the objects at once.
    void Dispose();

    StickType stickType = StickType::Static;
    Tessel::Vector2 hockPosition;  // the hook's world (x, y) at creation
    float bgsize = 50;
    float thumbsize = 30;
    Tessel::Vector2 stickradius{60, 60};  // the touch area's size
    float thumbRadius = 80;

    Tessel::Ref<Tessel::Canvas> myCanvas;
    Tessel::Ref<Tessel::SceneObject> go, stickGo, thumbGo;
    Tessel::Ref<Tessel::RectTransform> goRt, stickRt, thumbRt;
    Tessel::Ref<Tessel::Image> stickImage, thumbImage;

    VectorCallback onStart, onTouch;
    Callback onEnd;

    bool actived = true;
    bool touchUse = false;
    std::int32_t useID = -1;
    bool isDispose = false;
    bool keysimc = false;
    bool keyUse = false;
    std::int32_t upKey = 119, leftKey = 97, downKey = 115, rightKey = 100;  // w, a, s, d
    Tessel::Vector2 simcDir;
    bool _axis = false;
    std::string x_axis, y_axis;

private:
    /// Not disposed, and its objects still there (a scene change may take them without Dispose).
    bool Alive() const;
    void PrepareStick(Tessel::Vector2 startPos);
    void UpdateThumb(Tessel::Vector2 thumbPos);
    /// Places the thumb for a key direction: full deflection, or the centre for (0, 0).
    void PlaceThumbFor(Tessel::Vector2 d);
    void _OnEnd();
    void _TouchEnd();
    void _KeyEnd();
    void _TotalEnd();
    void ShowArea(bool shown);
    /// A screen point in `rt`'s own space, through the canvas's camera where it has one.
    std::optional<Tessel::Vector2> LocalPoint(const Tessel::RectTransform& rt, Tessel::Vector2 screenPoint) const;
    Tessel::Camera* EventCamera() const;
};

void DescribeDuckStick(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
