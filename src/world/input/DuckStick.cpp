/*
 * Builds an on-screen joystick from three nested scene objects and turns either one finger or the
 * keyboard into a direction. Touches arrive through CanDuck, OnStart, OnTouch and OnEnd, while
 * Update polls keys, an input axis pair or a direction set by script. Both sources move the same
 * thumb, and stick() reads the result back from its position. The flags touchUse and keyUse record
 * who holds the stick: a release by one source announces the end when the other is not holding it.
 * Dispose unregisters the stick and destroys its objects.
 */
#include "world/input/DuckStick.h"

#include <cctype>
#include <cmath>
#include <unordered_map>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/device/Input.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"

using namespace Tessel;

namespace Vesk::VeskEngine::Game {

namespace {

constexpr std::int32_t StickLayer = 2;  // "Ignore Raycast": not interface to the touch manager

/// The input's name of a key code, empty for a code that names no key. Printable characters are
/// their own codes (letters in lower case); the keys without a character have the codes below.
std::string KeyName(std::int32_t code) {
    static const std::unordered_map<std::int32_t, std::string> named = [] {
        std::unordered_map<std::int32_t, std::string> m{
            {8, "backspace"},    {9, "tab"},           {13, "return"},        {19, "pause"},       {27, "escape"},
            {32, "space"},       {127, "delete"},      {266, "keypad ."},     {267, "keypad /"},   {268, "keypad *"},
            {269, "keypad -"},   {270, "keypad +"},    {271, "keypad enter"}, {272, "keypad ="},   {273, "up"},
            {274, "down"},       {275, "right"},       {276, "left"},         {277, "insert"},     {278, "home"},
            {279, "end"},        {280, "pageup"},      {281, "pagedown"},     {300, "numlock"},    {301, "capslock"},
            {302, "scrolllock"}, {303, "right shift"}, {304, "left shift"},   {305, "right ctrl"}, {306, "left ctrl"},
            {307, "right alt"},  {308, "left alt"},
        };
        // Codes 256 to 265 are the keypad digits, and 282 to 296 are f1 to f15.
        for (std::int32_t i = 0; i <= 9; ++i) m[256 + i] = "keypad " + std::to_string(i);
        for (std::int32_t i = 1; i <= 15; ++i) m[281 + i] = "f" + std::to_string(i);
        return m;
    }();
    if (const auto it = named.find(code); it != named.end()) return it->second;
    // Space and delete, 32 and 127, were found in the table above. What is left must be a visible
    // character: 65 and 97 both give "a", while 200 gives an empty name.
    if (code < 33 || code > 126) return {};
    return std::string(1, static_cast<char>(std::tolower(code)));
}

/// Whether the key of a code is held. While a text field has the keyboard, keys type and steer
/// nothing.
bool Held(std::int32_t code) {
    const Input& input = Input::Instance();
    if (input.textInputActive()) return false;
    const std::string name = KeyName(code);
    return !name.empty() && input.GetKey(name);
}

// Makes one piece of the stick under the given parent, at local zero and unscaled. The graphic is
// added when the caller passes somewhere to keep it; the outer area passes null and gets no image.
template <class G>
SceneObject* MakePart(const std::string& name, Transform* parent, Vector2 size, Ref<RectTransform>& rt,
                      Ref<G>* graphic) {
    SceneObject* o = SceneObject::Create(name);
    o->set_layer(StickLayer);
    auto* r = o->AddComponent<RectTransform>();
    r->SetParent(parent, false);
    r->set_localPosition({});
    r->set_localScale({1, 1, 1});
    r->set_sizeDelta(size);
    rt = r;
    if (graphic) *graphic = o->AddComponent<G>();
    return o;
}

}  // namespace

// The stick must be owned by a shared pointer, because Dispose asks for one to itself. A canvas
// already on the root is reused. The pieces nest as area, background, thumb, so moving the
// background takes the thumb along, and the thumb is measured from the background.
std::shared_ptr<DuckStick> DuckStick::AddDuckStick(StickType st, SceneObject& hockRoot, VectorCallback OnStart,
                                                   VectorCallback OnTouch, Callback OnEnd) {
    auto s = std::make_shared<DuckStick>();
    EasyDuck::Instance()->AddDuck(s);
    s->stickType = st;
    const Vector3 at = hockRoot.transform()->position();
    s->hockPosition = {at.x, at.y};
    Canvas* canvas = hockRoot.GetComponent<Canvas>();
    if (!canvas) canvas = hockRoot.AddComponent<Canvas>();
    s->myCanvas = canvas;
    hockRoot.set_layer(StickLayer);

    s->go = MakePart<Image>("DuckStick", hockRoot.transform(), s->stickradius, s->goRt, nullptr);
    s->stickGo = MakePart<Image>("duckStick", s->goRt.Get(), {s->bgsize, s->bgsize}, s->stickRt, &s->stickImage);
    s->thumbGo =
        MakePart<Image>("duckThumb", s->stickRt.Get(), {s->thumbsize, s->thumbsize}, s->thumbRt, &s->thumbImage);

    s->keyUse = false;
    s->actived = true;
    s->touchUse = false;
    s->useID = -1;
    s->onStart = std::move(OnStart);
    s->onTouch = std::move(OnTouch);
    s->onEnd = std::move(OnEnd);
    // A dynamic stick stays hidden until a finger or a key starts it.
    s->ShowArea(st != StickType::Dynamic);
    return s;
}

bool DuckStick::Alive() const {
    return !isDispose && go && stickRt && thumbRt;
}

void DuckStick::ShowArea(bool shown) {
    if (SceneObject* area = go.Get()) area->SetActive(shown);
}

Camera* DuckStick::EventCamera() const {
    const Canvas* canvas = myCanvas.Get();
    return canvas ? canvas->eventCamera() : nullptr;
}

std::optional<Vector2> DuckStick::LocalPoint(const RectTransform& rt, Vector2 screenPoint) const {
    // The canvas's own camera takes the point onto the rectangle's plane: none for an overlay, the
    // interface camera for a camera or a world canvas. Empty where the plane is out of sight.
    return rt.ScreenPointToLocalPoint(screenPoint, EventCamera());
}

void DuckStick::set_bgSize(float v) {
    bgsize = v;
    if (stickRt) stickRt->set_sizeDelta({v, v});
}

void DuckStick::set_thumbSize(float v) {
    thumbsize = v;
    if (thumbRt) thumbRt->set_sizeDelta({v, v});
}

void DuckStick::set_stickRadius(Vector2 v) {
    stickradius = v;
    if (goRt) goRt->set_sizeDelta(v);
}

void DuckStick::set_Actived(bool on) {
    if (on) {
        actived = true;
        if (stickType == StickType::Static) ShowArea(true);
        return;
    }
    // The flags are cleared before _OnEnd, so the onEnd callback already finds the stick released.
    if (onUse()) {
        touchUse = false;
        keyUse = false;
        useID = -1;
        _OnEnd();
    }
    actived = false;
    ShowArea(false);
}

// Switching the keys off ends a key hold at once, yet a finger on the stick keeps it.
void DuckStick::set_keySimc(bool on) {
    keysimc = on;
    if (!on && keyUse) _KeyEnd();
}

// The thumb is kept within thumbRadius, so the result has a length of at most about 1. A missing
// thumb reads as zero.
Vector2 DuckStick::stick() const {
    const RectTransform* thumb = thumbRt.Get();
    return thumb ? thumb->anchoredPosition() / thumbRadius : Vector2();
}

bool DuckStick::Contains(Vector2 screenPoint) {
    const RectTransform* area = goRt.Get();
    if (!area) return false;
    const auto local = LocalPoint(*area, screenPoint);
    return local && area->rect().Contains(*local);
}

// Tests where the finger went down, not where it is now. The test uses the area's rectangle and
// not its visibility.
bool DuckStick::CanDuck(const DuckFinger& finger) {
    if (!Alive() || !actived || onUse()) return false;
    return Contains(finger.startPosition);
}

void DuckStick::OnStart(const DuckFinger& finger) {
    if (!Alive()) return;
    touchUse = true;
    useID = finger.touchIndex;
    if (keyUse) return;
    PrepareStick(finger.startPosition);
    if (onStart) onStart(stick());
}

// A dynamic stick moves its background under the finger with the thumb centred, so it starts at
// zero. A static one stays put and its thumb goes to the finger at once, so its first reading may
// be non-zero. Magic places nothing here.
void DuckStick::PrepareStick(Vector2 p) {
    switch (stickType) {
        case StickType::Dynamic:
            if (keyUse) return;
            if (const auto local = LocalPoint(*goRt, p)) stickRt->set_anchoredPosition(*local);
            ShowArea(true);
            thumbRt->set_anchoredPosition({});
            break;
        case StickType::Static:
            UpdateThumb(p);
            break;
        case StickType::Magic:
            break;
    }
}

void DuckStick::OnTouch(const DuckFinger& finger) {
    if (!Alive() || !actived || !touchUse || useID != finger.touchIndex || keyUse) return;
    UpdateThumb(finger.nowPosition);
    if (onTouch) onTouch(stick());
}

void DuckStick::UpdateThumb(Vector2 p) {
    const auto local = LocalPoint(*stickRt, p);
    if (!local) return;
    Vector2 q = *local;
    // With a thumbRadius of 50, a point at (60, 80) is 100 away and is pulled back to (30, 40),
    // which stick() reads as (0.6, 0.8).
    if (q.magnitude() > thumbRadius) q = q.normalized() * thumbRadius;
    thumbRt->set_anchoredPosition(q);
}

void DuckStick::OnEnd(const DuckFinger& finger) {
    // Alive is not asked here, so the hold is released even when the scene objects have gone.
    if (isDispose || !actived || !touchUse || useID != finger.touchIndex) return;
    touchUse = false;
    useID = -1;
    if (!keyUse) _OnEnd();
}

// The thumb returns to the centre before the callback, so onEnd reads a zero stick().
void DuckStick::_OnEnd() {
    if (RectTransform* thumb = thumbRt.Get()) thumb->set_anchoredPosition({});
    if (stickType == StickType::Dynamic) ShowArea(false);
    if (onEnd) onEnd();
}

void DuckStick::_TouchEnd() {
    touchUse = false;
    useID = -1;
    if (!keyUse) _OnEnd();
}

void DuckStick::_KeyEnd() {
    keyUse = false;
    if (!touchUse) _OnEnd();
}

void DuckStick::_TotalEnd() {
    // Taken before the flags are cleared, as it decides whether an end is due.
    const bool used = onUse();
    touchUse = false;
    keyUse = false;
    useID = -1;
    if (used) _OnEnd();
}

// Only the direction of d counts: up and right together give about (0.71, 0.71), and an axis
// reading of 0.2 pushes the thumb as far as 1 does.
void DuckStick::PlaceThumbFor(Vector2 d) {
    thumbRt->set_anchoredPosition(d.normalized() * thumbRadius);
}

void DuckStick::Update() {
    if (!Alive() || !keysimc || !actived) return;
    if (_axis) simcDir = {Input::Instance().GetAxis(x_axis), Input::Instance().GetAxis(y_axis)};
    Vector2 d;
    bool any = false;
    const struct {
        std::int32_t key;
        Vector2 step;
    } keys[] = {{upKey, {0, 1}}, {leftKey, {-1, 0}}, {downKey, {0, -1}}, {rightKey, {1, 0}}};
    for (const auto& k : keys) {
        if (!Held(k.key)) continue;
        // Opposite keys cancel to zero yet still count as held, so the stick does not end.
        d = d + k.step;
        any = true;
    }
    // A non-zero axis or script direction replaces the sum of the keys.
    if (!(simcDir == Vector2())) {
        d = simcDir;
        any = true;
    }
    if (keyUse) {
        if (!any) {
            _KeyEnd();
            return;
        }
        // Keys win over a finger that holds the stick too.
        PlaceThumbFor(d);
        if (onTouch) onTouch(stick());
        return;
    }
    if (!any) return;
    // The first key frame announces onStart, and onTouch follows from the next Update. If a finger
    // already holds the stick, no second start is announced and the background stays where it is.
    keyUse = true;
    PlaceThumbFor(d);
    if (touchUse) return;
    stickRt->set_anchoredPosition({});
    ShowArea(true);
    if (onStart) onStart(stick());
}

void DuckStick::SetAxis(const std::string& x, const std::string& y) {
    _axis = true;
    x_axis = x;
    y_axis = y;
}

// Turning the axis off keeps Update from overwriting the direction, which then acts like a held
// key until (0, 0) is set.
void DuckStick::SetSimcDir(float x, float y) {
    _axis = false;
    simcDir = {x, y};
}

void DuckStick::Dispose() {
    if (isDispose) return;
    // Set first, so a Dispose called from onEnd returns at once. The shared pointer below keeps
    // the stick alive to the end of this function even if RemoveDuck drops the last other one.
    isDispose = true;
    const auto self = shared_from_this();
    EasyDuck::Instance()->RemoveDuck(self);
    if (onUse()) _OnEnd();
    if (SceneObject* area = go.Get()) Object::DestroyImmediate(area);
}

void DescribeDuckStick(TypeRegistry& types) {
    types.Enum<StickType>("Vesk.VeskEngine.Game.StickType")
        .Value("Static", StickType::Static)
        .Value("Dynamic", StickType::Dynamic)
        .Value("Magic", StickType::Magic);
    using S = DuckStick;
    types.Class<S>("Vesk.VeskEngine.Game.DuckStick")
        .Base<Duck>()
        .Function<&S::AddDuckStick>("AddDuckStick")
        .Property<&S::bgSize, &S::set_bgSize>("bgSize")
        .Property<&S::thumbSize, &S::set_thumbSize>("thumbSize")
        .Property<&S::stickRadius, &S::set_stickRadius>("stickRadius")
        .Property<&S::Actived, &S::set_Actived>("Actived")
        .Property<&S::keySimc, &S::set_keySimc>("keySimc")
        .Property<&S::stick>("stick")
        .Property<&S::onUse>("onUse")
        .Field<&S::hockPosition>("hockPosition")
        .Field<&S::stickImage>("stickImage")
        .Field<&S::thumbImage>("thumbImage")
        .Field<&S::upKey>("upKey")
        .Field<&S::leftKey>("leftKey")
        .Field<&S::downKey>("downKey")
        .Field<&S::rightKey>("rightKey")
        .Field<&S::simcDir>("simcDir")
        .Method<&S::SetAxis>("SetAxis")
        .Method<&S::ClearAxis>("ClearAxis")
        .Method<&S::SetSimcDir>("SetSimcDir")
        .Method<&S::Dispose>("Dispose");
}

}  // namespace Vesk::VeskEngine::Game
