/*
 * Implements toggles with their groups, sliders, scroll views and input fields. Toggles, sliders
 * and input fields store a new state, bring their graphics in line through Show, and then raise
 * the change event, so a handler sees a finished state. In the scroll view, drags, gliding and set
 * positions go through MoveTo, which moves the content and reports it. The input field edits an
 * array of code points, and Changed derives the UTF-8 text from it. A pointer shared by the input
 * fields records which of them has the keyboard.
 */
#include "engine/canvas/Widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/Text.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/Input.h"
#include "engine/scene/Clock.h"

namespace Tessel {

namespace {

/// The camera through which a component's canvas meets the pointer: none for an overlay.
Camera* EventCameraOf(const Component& c) {
    const Canvas* canvas = c.sceneObject()->GetComponentInParent<Canvas>();
    return canvas ? canvas->eventCamera() : nullptr;
}

}  // namespace

// Toggle ------------------------------------------------------------------------------------------------

void Toggle::set_isOn(bool on) {
    if (on == _isOn) return;
    SetIsOnWithoutNotify(on);
    onValueChanged->Invoke(_isOn);
}

// Holds back this toggle's own event and no other: the rest of the group is switched off through
// set_isOn, so their events are raised. Turning off does not notify the group, so the chain ends
// there.
void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    if (on)
        if (ToggleGroup* g = group()) g->NotifyToggleOn(this);
    Show();
}

void Toggle::set_graphic(Graphic* g) {
    _graphic = g;
    Show();
}

void Toggle::Show() {
    if (Graphic* g = _graphic.Get()) g->set_enabled(_isOn);
}

ToggleGroup* Toggle::group() const {
    return _group.Get();
}
void Toggle::set_group(ToggleGroup* group) {
    _group = group;
    // A toggle that joins while it is on takes over from the one that was on in the group.
    if (group && _isOn) group->NotifyToggleOn(this);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!interactable() || !isActiveAndEnabled()) return;
    ToggleGroup* g = group();
    if (_isOn && g && !g->allowSwitchOff) return;  // the group keeps one on
    set_isOn(!_isOn);
}

// The group keeps no list. Membership is stored in the toggles, so each call searches the toggles
// found and picks those whose group() is this one.
void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    for (Toggle* t : Object::FindObjectsOfType<Toggle>())
        if (t != toggle && t->group() == this && t->isOn()) t->set_isOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : Object::FindObjectsOfType<Toggle>())
        if (t->group() == this && t->isOn()) return true;
    return false;
}

// Slider ------------------------------------------------------------------------------------------------

float Slider::normalizedValue() const {
    // Equal ends give 0 instead of a division by zero. The range may run backwards: from 10 to 0,
    // a value of 2.5 gives -7.5 / -10 = 0.75.
    return maxValue == minValue ? 0.0f : Mathf::Clamp01((_value - minValue) / (maxValue - minValue));
}

void Slider::set_value(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    // The ends are sorted because std::clamp requires that the lower bound does not exceed the
    // upper one.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != _value;
    _value = v;
    // Runs even when the value is the same, since the range may have changed and with it the place
    // of the handle. The event needs a changed value.
    Show();
    if (changed && notify) onValueChanged->Invoke(v);
}

void Slider::set_fillRect(RectTransform* r) {
    _fill = r;
    Show();
}
void Slider::set_handleRect(RectTransform* r) {
    _handle = r;
    Show();
}

// Writes to the horizontal anchors and keeps the vertical ones. The fill reaches from the left
// edge to n, while the handle has both anchors at n: at 0.25 it stands a quarter of the way along
// its parent.
void Slider::Show() {
    const float n = normalizedValue();
    if (RectTransform* f = _fill.Get()) {
        f->set_anchorMin({0, f->anchorMin().y});
        f->set_anchorMax({n, f->anchorMax().y});
    }
    if (RectTransform* h = _handle.Get()) {
        h->set_anchorMin({n, h->anchorMin().y});
        h->set_anchorMax({n, h->anchorMax().y});
    }
}

void Slider::FromPointer(Vector2 screen) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    const auto local = rt->ScreenPointToLocalPoint(screen, EventCameraOf(*this));
    const Rect r = rt->rect();
    // A pointer that yields no local point, or a rectangle without width, leaves the value as it
    // was.
    if (!local || r.width <= 0) return;
    // The rectangle's x is its left edge in local space: with x = -100 and a width of 200, a
    // pointer at 50 gives 150 / 200 = 0.75. Points beyond an end count as that end.
    set_normalizedValue(Mathf::Clamp01((local->x - r.x) / r.width));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (interactable()) FromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (interactable()) FromPointer(e.position);
}

// Scroll view -------------------------------------------------------------------------------------------

RectTransform* ScrollRect::viewport() const {
    if (_viewport) return _viewport.Get();
    return dynamic_cast<RectTransform*>(transform());
}

// Tells how far the content would be out of place on each axis if its anchored position were the
// one given; zero means it is in place. The sign is such that subtracting the result from the
// position corrects it.
Vector2 ScrollRect::Overflow(Vector2 position) const {
    RectTransform* c = _content.Get();
    RectTransform* v = viewport();
    if (!c || !v) return {};
    // Both rectangles in the viewport's space; the content's anchored position is what moves.
    const Vector2 shift = position - c->anchoredPosition();
    const auto corners = c->GetWorldCorners();
    const Vector3 lo = v->InverseTransformPoint(corners[0]), hi = v->InverseTransformPoint(corners[2]);
    const Rect view = v->rect();
    // A smaller content stays inside the view; a larger one leaves no gap at either edge.
    auto axis = [](float cMin, float cMax, float vMin, float vMax) {
        // Content 300 wide at 20..320 in a view of 0..100 leaves a gap at the low edge, so 20
        // comes back. Content 50 wide at 70..120 sticks out at the high edge, which gives 20 as
        // well.
        const bool smaller = cMax - cMin <= vMax - vMin;
        if (smaller ? cMin < vMin : cMin > vMin) return cMin - vMin;
        if (smaller ? cMax > vMax : cMax < vMax) return cMax - vMax;
        return 0.0f;
    };
    return {axis(lo.x + shift.x, hi.x + shift.x, view.xMin(), view.xMax()),
            axis(lo.y + shift.y, hi.y + shift.y, view.yMin(), view.yMax())};
}

// An axis that is switched off keeps its present coordinate. Clamped mode takes the overflow away
// before the content moves, while the other modes let it stand. No event is raised when the
// position stays the same.
void ScrollRect::MoveTo(Vector2 position) {
    RectTransform* c = _content.Get();
    if (!c) return;
    if (!horizontal) position.x = c->anchoredPosition().x;
    if (!vertical) position.y = c->anchoredPosition().y;
    if (movementType == MovementType::Clamped) position = position - Overflow(position);
    if (position == c->anchoredPosition()) return;
    c->set_anchoredPosition(position);
    onValueChanged->Invoke(normalizedPosition());
}

std::optional<Vector2> ScrollRect::PointerInContentSpace(Vector2 screen) const {
    // The content moves in its parent's units, whatever the canvas's scale or camera.
    const RectTransform* c = _content.Get();
    const auto* space = c ? dynamic_cast<const RectTransform*>(c->parent()) : nullptr;
    if (!space) space = viewport();
    return space ? space->ScreenPointToLocalPoint(screen, EventCameraOf(*this)) : std::nullopt;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!_content) return;
    // Starts from where the press landed, not from where the drag was recognised, so the content
    // catches up with the movement in between.
    const auto pointer = PointerInContentSpace(e.pressPosition);
    if (!pointer) return;
    _dragging = true;
    velocity = {};
    // OnDrag computes from these two start values and not from the previous frame, so the
    // resistance at an edge does not add up and the content is back under the pointer when it
    // returns.
    _startContent = _content->anchoredPosition();
    _startPointer = *pointer;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_dragging || !_content) return;
    const auto pointer = PointerInContentSpace(e.position);
    if (!pointer) return;
    Vector2 target = _startContent + (*pointer - _startPointer);
    if (movementType == MovementType::Elastic) {
        // Beyond the edge the content follows the pointer less and less.
        const Vector2 over = Overflow(target);
        // An excess of 100 shows as 100 / 2 = 50 and one of 300 as 300 / 4 = 75, so the content
        // stays less than 100 beyond the edge.
        target = target - over + Vector2(over.x / (1 + std::abs(over.x) / 100), over.y / (1 + std::abs(over.y) / 100));
    }
    const Vector2 before = _content->anchoredPosition();
    MoveTo(target);
    const float dt = Clock::Instance().unscaledDeltaTime();
    // Taken from the distance really moved, so a drag held back at an edge builds up no speed.
    // LateUpdate carries on with it after the release.
    if (dt > 0) velocity = (_content->anchoredPosition() - before) / dt;
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    _dragging = false;
}

void ScrollRect::LateUpdate() {
    if (_dragging || !_content) return;
    const float dt = Clock::Instance().unscaledDeltaTime();
    if (dt <= 0) return;
    Vector2 position = _content->anchoredPosition();
    const Vector2 over = Overflow(position);
    if (movementType == MovementType::Elastic && !(over == Vector2())) {
        // Springs back within about `elasticity` seconds.
        const float k = std::min(1.0f, dt / std::max(elasticity, 0.001f));
        MoveTo(position - over * k);
        velocity = {};
        return;
    }
    if (inertia && velocity.magnitude() > 1) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: with a rate of
        // 0.25, one frame of 1 s leaves a quarter of the speed, and two of 0.5 s leave half of a
        // half.
        velocity = velocity * std::pow(decelerationRate, dt);
        MoveTo(position + velocity * dt);
        if (!(Overflow(_content->anchoredPosition()) == Vector2()) && movementType != MovementType::Unrestricted)
            velocity = {};
    } else {
        velocity = {};
    }
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* c = _content.Get();
    RectTransform* v = viewport();
    if (!c || !v) return {};
    const auto corners = c->GetWorldCorners();
    const Vector3 lo = v->InverseTransformPoint(corners[0]), hi = v->InverseTransformPoint(corners[2]);
    const Rect view = v->rect();
    auto axis = [](float cMin, float cMax, float vMin, float vMax) {
        const float room = (cMax - cMin) - (vMax - vMin);
        // Gives 0 when the low edges of content and view meet and 1 when the high edges do.
        // Content at -50..250 in a view of 0..100 has 200 of room, so 50 / 200 = 0.25. Content
        // that fits gives 0, and content pulled past an edge lies outside 0..1.
        return room <= 0 ? 0.0f : (vMin - cMin) / room;
    };
    return {axis(lo.x, hi.x, view.xMin(), view.xMax()), axis(lo.y, hi.y, view.yMin(), view.yMax())};
}

void ScrollRect::set_normalizedPosition(Vector2 p) {
    RectTransform* c = _content.Get();
    if (!c) return;
    const Vector2 now = normalizedPosition();
    RectTransform* v = viewport();
    const auto corners = c->GetWorldCorners();
    const Vector3 lo = v->InverseTransformPoint(corners[0]), hi = v->InverseTransformPoint(corners[2]);
    const Rect view = v->rect();
    const Vector2 room{std::max(0.0f, (hi.x - lo.x) - view.width), std::max(0.0f, (hi.y - lo.y) - view.height)};
    // A higher value shows more of the far end, so the content moves the opposite way: from 0.25
    // to 0.75 with 200 of room is a shift of -100. An axis without room stays put.
    MoveTo(c->anchoredPosition() - Vector2((p.x - now.x) * room.x, (p.y - now.y) * room.y));
}

// Input field -------------------------------------------------------------------------------------------

void InputField::set_text(const std::string& text) {
    _chars = DecodeUtf8(text);
    // The limit counts code points, so the cut cannot fall inside a UTF-8 sequence.
    if (characterLimit > 0 && static_cast<std::int32_t>(_chars.size()) > characterLimit)
        _chars.resize(static_cast<std::size_t>(characterLimit));
    // The caret stays where it was or moves back to the new end, and the selection is dropped.
    // This has to precede Changed, whose Show reads both positions.
    _caret = _anchor = std::min(_caret, static_cast<std::int32_t>(_chars.size()));
    Changed();
}

Text* InputField::textComponent() const {
    return _textComponent.Get();
}
void InputField::set_textComponent(Text* t) {
    _textComponent = t;
    Show();
}
void InputField::set_placeholder(Graphic* g) {
    _placeholder = g;
    Show();
}

void InputField::set_caretPosition(std::int32_t p) {
    _caret = _anchor = std::clamp(p, 0, static_cast<std::int32_t>(_chars.size()));
    Show();
}

void InputField::set_selectionAnchorPosition(std::int32_t p) {
    // Moves one end of the selection and leaves the caret, whereas set_caretPosition moves both
    // and so clears the selection.
    _anchor = std::clamp(p, 0, static_cast<std::int32_t>(_chars.size()));
    Show();
}

void InputField::SelectAll() {
    _anchor = 0;
    _caret = static_cast<std::int32_t>(_chars.size());
    Show();
}

namespace {
/// The focused field, which has the keyboard: one at a time.
InputField* keyboardOwner = nullptr;
}  // namespace

// The previous owner is deactivated first. That switches text input off, so doing it after the
// lines below would leave the new owner without input. Its onEndEdit is raised before this field
// counts as focused.
void InputField::ActivateInputField() {
    if (!interactable()) return;
    // Another field that has the keyboard ends its edit first.
    if (keyboardOwner && keyboardOwner != this) keyboardOwner->DeactivateInputField();
    _focused = true;
    keyboardOwner = this;
    _caret = _anchor = static_cast<std::int32_t>(_chars.size());
    Input::Instance().set_textInputActive(true);
    Show();
}

void InputField::ReleaseKeyboard() {
    // A field that is not the owner must leave text input on, as it may by now belong to another
    // field.
    if (keyboardOwner != this) return;
    keyboardOwner = nullptr;
    Input::Instance().set_textInputActive(false);
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared before the event, so a handler that calls this again, or activates another field,
    // does not raise onEndEdit a second time.
    _focused = false;
    ReleaseKeyboard();
    Show();
    onEndEdit->Invoke(_text);
}

void InputField::OnPointerClick(PointerEventData&) {
    // OnPointerDown focuses the field on the press; activating it again on the click would throw
    // the caret to the end.
    if (!_focused) ActivateInputField();
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!interactable()) return;
    // Comes before the lookup, because activation puts the caret at the end and may scroll the
    // text that PositionAt measures.
    if (!_focused) ActivateInputField();
    const std::int32_t at = PositionAt(e.position);
    if (e.clickCount >= 2) return SelectWordAt(at);
    const Input& input = Input::Instance();
    _caret = at;
    if (!input.GetKey("left shift") && !input.GetKey("right shift")) _anchor = at;
    Show();
}

void InputField::OnBeginDrag(PointerEventData& e) {
    OnDrag(e);
}

void InputField::OnDrag(PointerEventData& e) {
    if (!_focused) return;
    // The caret alone follows the pointer. The anchor stays where the press left it, and what lies
    // between them is selected.
    _caret = PositionAt(e.position);
    Show();
}

// Finds the index in _chars nearest to a screen point. The text component holds just the visible
// slice, so _scroll is added to indices from its layout: with _scroll at 5, character 3 of the
// slice is 8. If the point has no place in the text's plane, the present caret comes back.
std::int32_t InputField::PositionAt(Vector2 screenPoint) const {
    Text* t = _textComponent.Get();
    if (!t || !t->rectTransform() || _chars.empty()) return 0;
    const Canvas* c = t->canvas();
    const auto local = t->rectTransform()->ScreenPointToLocalPoint(screenPoint, c ? c->eventCamera() : nullptr);
    if (!local) return _caret;
    TextGenerator g;
    // Laid out afresh, since the component's cached layout dates from its last mesh build and may
    // lag behind the text.
    g.Populate(t->text(), t->GetGenerationSettings(t->rectTransform()->rect().size()));
    const auto& chars = g.characters();
    const auto& lines = g.lines();
    if (chars.empty() || lines.empty()) return 0;
    const float ppu = t->pixelsPerUnit();  // the layout is in pixels
    const Vector2 p = *local * ppu;
    // The line under the point, the first above them all and the last below.
    std::size_t line = 0;
    while (line + 1 < lines.size() && p.y < lines[line].topY - lines[line].height) ++line;
    const auto count = static_cast<std::int32_t>(chars.size());
    const std::int32_t begin = std::clamp(lines[line].startCharIdx, 0, count);
    std::int32_t end = line + 1 < lines.size() ? std::clamp(lines[line + 1].startCharIdx, begin, count) : count;
    // A line that ends in a line feed ends before it.
    const auto size = static_cast<std::int32_t>(_chars.size());
    if (end > begin && _scroll + end <= size && _chars[static_cast<std::size_t>(_scroll + end - 1)] == U'\n') --end;
    for (std::int32_t i = begin; i < end; ++i) {
        const UICharInfo& ch = chars[static_cast<std::size_t>(i)];
        // A point left of a character's middle falls before it, any other after it, so the caret
        // goes to the nearer gap.
        if (p.x < ch.cursorPos.x + ch.charWidth / 2) return std::min(_scroll + i, size);
    }
    return std::min(_scroll + end, size);
}

void InputField::SelectWordAt(std::int32_t position) {
    const auto size = static_cast<std::int32_t>(_chars.size());
    // Spaces and punctuation, full-width forms included, do not belong to a word. The test for
    // 0x80 comes before ispunct, which is defined for values that fit an unsigned char. Ideographs
    // count as word characters, so an unspaced run is taken whole.
    const auto wordy = [](char32_t c) {
        return !(c == U' ' || c == U'\t' || c == U'\n' || (c < 0x80 && std::ispunct(static_cast<int>(c))) ||
                 c == U'\u3000' || (c >= 0x3001 && c <= 0x3002) || (c >= 0xFF01 && c <= 0xFF0F));
    };
    position = std::clamp(position, 0, size);
    if (size == 0) return;
    // The word the point is in, or the one it ends; a point between two spaces takes the gap.
    std::int32_t at = position < size ? position : size - 1;
    // In "foo bar" position 3 is the space; the o before it belongs to a word, so at becomes 2 and
    // the range 0 to 3 is selected.
    if (!wordy(_chars[static_cast<std::size_t>(at)]) && at > 0 && wordy(_chars[static_cast<std::size_t>(at - 1)])) --at;
    const bool kind = wordy(_chars[static_cast<std::size_t>(at)]);
    std::int32_t from = at, to = at + 1;
    while (from > 0 && wordy(_chars[static_cast<std::size_t>(from - 1)]) == kind) --from;
    while (to < size && wordy(_chars[static_cast<std::size_t>(to)]) == kind) ++to;
    _anchor = from;
    _caret = to;
    Show();
}

void InputField::CopySelection() const {
    // A password is not copied. The anchor may lie on either side of the caret, hence the min and
    // max below.
    if (_anchor == _caret || contentType == ContentType::Password) return;
    const auto from = static_cast<std::size_t>(std::min(_anchor, _caret));
    const auto to = static_cast<std::size_t>(std::max(_anchor, _caret));
    DeviceInfo::set_clipboard(EncodeUtf8(std::u32string_view(_chars).substr(from, to - from)));
}

void InputField::Awake() {
    // A copy or a template brings the text; the code points follow from it.
    _chars = DecodeUtf8(_text);
    _caret = _anchor = 0;
}

void InputField::OnDisable() {
    // Hidden, it gives the keyboard back.
    if (_focused) ReleaseKeyboard();
    // Unlike DeactivateInputField, hiding the field raises no onEndEdit.
    _focused = false;
    Show();
}

bool InputField::PressedElsewhere() const {
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    // One new touch outside is enough. Touches already held are ignored, so a drag that leaves the
    // field does not end the edit.
    for (const Touch& t : Input::Instance().touches())
        if (t.phase == TouchPhase::Began && !(rt && rt->ContainsScreenPoint(t.position, EventCameraOf(*this))))
            return true;
    return false;
}

// Clamping lets the delete key pass _caret + 1 at the end of the text, where nothing is removed.
// The caller has to run Changed afterwards, since _text and the display are not updated here.
void InputField::Erase(std::int32_t from, std::int32_t to) {
    from = std::clamp(from, 0, static_cast<std::int32_t>(_chars.size()));
    to = std::clamp(to, from, static_cast<std::int32_t>(_chars.size()));
    _chars.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    _caret = _anchor = from;
}

void InputField::Insert(const std::u32string& typed) {
    // Filtering comes first, so input with nothing acceptable in it leaves the selection alone.
    // Dropping the carriage return turns a CR LF pair into one line feed.
    std::u32string accepted;
    for (char32_t c : typed) {
        if (c == U'\r') continue;
        if (c == U'\n' && lineType != LineType::MultiLineNewline) continue;
        if (contentType == ContentType::IntegerNumber &&
            !((c >= U'0' && c <= U'9') || (c == U'-' && _caret == 0 && accepted.empty())))
            continue;
        if (contentType == ContentType::DecimalNumber && !((c >= U'0' && c <= U'9') || c == U'.' || c == U'-'))
            continue;
        accepted.push_back(c);
    }
    if (accepted.empty()) return;
    if (_anchor != _caret) Erase(std::min(_anchor, _caret), std::max(_anchor, _caret));
    if (characterLimit > 0) {
        // Counted after the selection is erased, so replaced characters make room: with a limit of
        // 10 and 8 left, 5 typed ones are cut to 2.
        const auto room = characterLimit - static_cast<std::int32_t>(_chars.size());
        if (room <= 0) return;
        if (static_cast<std::int32_t>(accepted.size()) > room) accepted.resize(static_cast<std::size_t>(room));
    }
    _chars.insert(static_cast<std::size_t>(_caret), accepted);
    _caret = _anchor = _caret + static_cast<std::int32_t>(accepted.size());
    Changed();
}

void InputField::Changed() {
    _text = EncodeUtf8(_chars);
    Show();
    onValueChanged->Invoke(_text);
}

void InputField::Update() {
    if (!_focused) return;
    // A press anywhere else ends the edit, as return does.
    if (PressedElsewhere()) return DeactivateInputField();
    const Input& input = Input::Instance();
    // The back key puts the keyboard away, which ends the edit too.
    if (input.GetKeyDown("escape")) return DeactivateInputField();
    const bool command = input.GetKey("left ctrl") || input.GetKey("right ctrl") || input.GetKey("left gui") ||
                         input.GetKey("right gui");
    if (command && input.GetKeyDown("c")) CopySelection();
    // What comes before this also works in a read-only field: ending the edit by a press elsewhere
    // or escape, and copying.
    if (readOnly) return;
    const bool shift = input.GetKey("left shift") || input.GetKey("right shift");
    const auto size = static_cast<std::int32_t>(_chars.size());
    if (input.GetKeyDown("backspace")) {
        if (_anchor != _caret)
            Erase(std::min(_anchor, _caret), std::max(_anchor, _caret));
        else if (_caret > 0)
            Erase(_caret - 1, _caret);
        Changed();
    } else if (input.GetKeyDown("delete")) {
        if (_anchor != _caret)
            Erase(std::min(_anchor, _caret), std::max(_anchor, _caret));
        else
            Erase(_caret, _caret + 1);
        Changed();
    } else if (input.GetKeyDown("left") || input.GetKeyDown("right")) {
        const int step = input.GetKeyDown("left") ? -1 : 1;
        _caret = std::clamp(_caret + step, 0, size);
        // Without shift the anchor follows the caret and the selection collapses; with shift it
        // stays and the selection grows or shrinks.
        if (!shift) _anchor = _caret;
        Show();
    } else if (input.GetKeyDown("home") || input.GetKeyDown("end")) {
        _caret = input.GetKeyDown("home") ? 0 : size;
        if (!shift) _anchor = _caret;
        Show();
    } else if ((input.GetKeyDown("return") || input.GetKeyDown("keypad enter"))) {
        // What was typed in the frame of the return came before it.
        if (!input.inputString().empty()) Insert(DecodeUtf8(input.inputString()));
        if (lineType != LineType::MultiLineNewline) return DeactivateInputField();
        // Returns because the characters typed in this frame went in above; falling through would
        // insert them twice.
        return Insert(U"\n");
    }
    if (!input.inputString().empty()) Insert(DecodeUtf8(input.inputString()));
}

// Made on first use and then kept. The pivot at the top left lets Show place it by a pen position,
// which lies at the top of its line. It is no raycast target, so presses go to the field beneath.
Image* InputField::Caret() {
    if (_caretImage) return _caretImage.Get();
    auto* o = SceneObject::Create(sceneObject()->name() + " Input Caret");
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetParent(transform(), false);
    rt->set_pivot({0, 1});
    _caretImage = o->AddComponent<Image>();
    _caretImage->raycastTarget = false;
    return _caretImage.Get();
}

// Chooses the part of a single-line text that fits, as a range of shown from first up to but not
// including last. It also stores first in _scroll, which PositionAt and the next call rely on. A
// text that fits, or a field of another line type, starts at 0.
std::pair<std::int32_t, std::int32_t> InputField::Visible(const Text& t, const std::u32string& shown) {
    const auto size = static_cast<std::int32_t>(shown.size());
    if (lineType != LineType::SingleLine || !t.rectTransform() || size == 0) return {_scroll = 0, size};
    TextGenerationSettings settings = t.GetGenerationSettings(t.rectTransform()->rect().size());
    // Wrapping would restart the pen on each line, and the distances below need all characters on
    // one.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    TextGenerator g;
    g.Populate(EncodeUtf8(shown), settings);
    const auto& chars = g.characters();
    if (static_cast<std::int32_t>(chars.size()) < size) return {_scroll = 0, size};
    const auto x = [&](std::int32_t i) {
        const UICharInfo& c = chars[static_cast<std::size_t>(std::min(i, size - 1))];
        return i < size ? c.cursorPos.x : c.cursorPos.x + c.charWidth;
    };
    const float room = t.rectTransform()->rect().width * t.pixelsPerUnit();  // the layout is in pixels
    if (x(size) - x(0) <= room) return {_scroll = 0, size};
    // From where it was, as little as brings the caret in, and no room left empty at the end.
    std::int32_t first = std::clamp(std::min(_scroll, _caret), 0, size);
    while (first < _caret && x(_caret) - x(first) > room) ++first;
    while (first > 0 && x(size) - x(first - 1) <= room) --first;
    // With characters 10 wide, 50 of room, 12 characters and the caret at 12, first climbs from 0
    // to 7 and last is 12. Moving the caret to 3 then gives first 3 and last 8.
    std::int32_t last = first;
    while (last < size && x(last + 1) - x(first) <= room) ++last;
    return {_scroll = first, last};
}

void InputField::Show() {
    Text* t = _textComponent.Get();
    std::int32_t first = 0, last = static_cast<std::int32_t>(_chars.size());
    if (t) {
        std::u32string shown = _chars;
        // One star for each code point keeps caret and selection indices valid for the masked
        // text.
        if (contentType == ContentType::Password) shown.assign(_chars.size(), U'*');
        // Typed tags must appear as written. This comes before Visible, which measures with the
        // component's own settings.
        t->set_supportRichText(false);
        std::tie(first, last) = Visible(*t, shown);
        t->set_text(EncodeUtf8(std::u32string_view(shown).substr(static_cast<std::size_t>(first),
                                                                 static_cast<std::size_t>(last - first))));
    }
    if (Graphic* p = _placeholder.Get()) p->set_enabled(_chars.empty());
    // A field that has not been focused needs no caret image, so none is created for it.
    if (!_focused && !_caretImage) return;
    Image* caret = Caret();
    caret->set_enabled(_focused);
    if (!_focused || !t) return;
    // The caret and the selection from the text's layout, carried into the field's space.
    TextGenerator g;
    const Vector2 extents = t->rectTransform() ? t->rectTransform()->rect().size() : Vector2();
    g.Populate(t->text(), t->GetGenerationSettings(extents));
    const float ppu = t->pixelsPerUnit();  // the layout is in pixels
    auto at = [&](std::int32_t index) {
        // From an index in _chars to one in the shown slice: with a slice from 7 to 12, index 9
        // becomes 2, and index 3 is held at the left edge.
        index = std::clamp(index, first, last) - first;
        const auto& chars = g.characters();
        if (chars.empty())
            return Vector2(t->rectTransform() ? t->rectTransform()->rect().x : 0.0f,
                           g.lines().empty() ? 0 : g.lines()[0].topY / ppu);
        if (index < static_cast<std::int32_t>(chars.size()))
            return chars[static_cast<std::size_t>(index)].cursorPos / ppu;
        const UICharInfo& last = chars.back();
        return Vector2(last.cursorPos.x + last.charWidth, last.cursorPos.y) / ppu;
    };
    const float lineHeight = g.lines().empty() ? static_cast<float>(t->fontSize()) : g.lines()[0].height / ppu;
    const Vector2 from = at(std::min(_anchor, _caret)), to = at(std::max(_anchor, _caret));
    // The image is a child of the field and not of the text, so the point is handed over in world
    // space.
    const Vector3 world = t->transform()->TransformPoint({from.x, from.y, 0});
    auto* rt = caret->rectTransform();
    rt->set_anchorMin({0.5f, 0.5f});
    rt->set_anchorMax({0.5f, 0.5f});
    rt->set_position(world);
    const bool selecting = _anchor != _caret;
    // One image serves both purposes: 2 units wide as a caret, or as wide as the horizontal
    // distance between the selection's ends, at least 1.
    rt->set_sizeDelta({selecting ? std::max(1.0f, to.x - from.x) : 2.0f, lineHeight});
    caret->set_color(selecting ? selectionColor : caretColor);
}

}  // namespace Tessel
