#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/canvas/Button.h"

namespace Tessel {

struct CanvasFields;

class Text;
class ToggleGroup;

/// A switch: a click flips isOn, shows or hides its graphic (the check mark) and tells listeners.
/// In a group, turning one on turns the others off.
class Toggle : public Selectable, public PointerClickHandler {
public:
    bool isOn() const { return _isOn; }
    void set_isOn(bool on);
    /// Sets the state without telling the listeners.
    void SetIsOnWithoutNotify(bool on);
    Graphic* graphic() const { return _graphic.Get(); }
    void set_graphic(Graphic* g);
    ToggleGroup* group() const;
    void set_group(ToggleGroup* group);
    std::shared_ptr<SignalOf<bool>> onValueChanged = std::make_shared<SignalOf<bool>>();

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override { Show(); }

private:
    friend struct CanvasFields;
    void Show();
    Ref<Graphic> _graphic;
    Ref<ToggleGroup> _group;
    bool _isOn = true;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;
};

/// A value between two ends, set by pressing or dragging along it; the fill stretches to the value
/// and the handle sits at it.
class Slider : public Selectable, public DragHandler {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    float value() const { return _value; }
    void set_value(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void set_normalizedValue(float v) { set_value(minValue + (maxValue - minValue) * v); }
    RectTransform* fillRect() const { return _fill.Get(); }
    void set_fillRect(RectTransform* r);
    RectTransform* handleRect() const { return _handle.Get(); }
    void set_handleRect(RectTransform* r);
    std::shared_ptr<SignalOf<float>> onValueChanged = std::make_shared<SignalOf<float>>();

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

private:
    friend struct CanvasFields;
    void Set(float v, bool notify);
    void FromPointer(Vector2 screen);
    void Show();
    Ref<RectTransform> _fill, _handle;
    float _value = 0;
};

enum class MovementType : std::int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

/// Moves its content inside its viewport by dragging, keeping it from leaving the viewport
/// (elastic content springs back when let go), with inertia after a drag.
class ScrollRect : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    RectTransform* content() const { return _content.Get(); }
    void set_content(RectTransform* r) { _content = r; }
    RectTransform* viewport() const;
    void set_viewport(RectTransform* r) { _viewport = r; }
    bool horizontal = true, vertical = true, inertia = true;
    MovementType movementType = MovementType::Elastic;
    float decelerationRate = 0.135f, elasticity = 0.1f;
    Vector2 velocity;
    /// 0..1 each way: (0, 0) shows the content's lower left, (1, 1) its upper right.
    Vector2 normalizedPosition() const;
    void set_normalizedPosition(Vector2 p);
    std::shared_ptr<SignalOf<Vector2>> onValueChanged = std::make_shared<SignalOf<Vector2>>();
    void StopMovement() { velocity = {}; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;

private:
    friend struct CanvasFields;
    /// How far the content lies outside the viewport, in the content's parent's units.
    Vector2 Overflow(Vector2 position) const;
    void MoveTo(Vector2 position);
    Ref<RectTransform> _content, _viewport;
    /// A screen point in the space that the content moves in; empty where it cannot be seen.
    std::optional<Vector2> PointerInContentSpace(Vector2 screen) const;
    Vector2 _startContent, _startPointer;
    bool _dragging = false;
};

enum class ContentType : std::int32_t { Standard = 0, IntegerNumber = 2, DecimalNumber = 3, Password = 7 };
enum class LineType : std::int32_t { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

/// Text typed by the player into a text component, with a caret and a selection. A press focuses
/// it and puts the caret at the character boundary nearest the pointer; dragging moves the
/// selection's end with the pointer, a double press selects the word under it. Typing inserts at
/// the caret (over the selection), backspace and delete remove, left and right move the caret
/// (with shift, the selection's end), return ends a single line, control (or command) with C
/// copies the selection to the clipboard, read-only fields and password fields aside for the
/// latter. While focused it has the keyboard: typed text is wanted and keys steer nothing. One field
/// has the keyboard at a time. A press outside it ends the edit as return does; hiding it gives the
/// keyboard back without ending the edit. The caret is a child object named after the field with " Input Caret".
/// A single-line field keeps its text on one row: what is wider than the text component shows the
/// part that fits, scrolled so that the caret stays in sight. Positions count code points.
class InputField : public Selectable, public PointerClickHandler, public BeginDragHandler, public DragHandler {
public:
    const std::string& text() const { return _text; }
    void set_text(const std::string& text);
    Text* textComponent() const;
    void set_textComponent(Text* t);
    Graphic* placeholder() const { return _placeholder.Get(); }
    void set_placeholder(Graphic* g);
    std::int32_t characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    Color caretColor{0.2f, 0.2f, 0.2f, 1}, selectionColor{0.66f, 0.8f, 1, 0.75f};

    bool isFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();
    std::int32_t caretPosition() const { return _caret; }
    void set_caretPosition(std::int32_t p);
    std::int32_t selectionAnchorPosition() const { return _anchor; }
    void set_selectionAnchorPosition(std::int32_t p);
    std::int32_t selectionFocusPosition() const { return _caret; }
    void SelectAll();

    std::shared_ptr<SignalOf<std::string>> onValueChanged = std::make_shared<SignalOf<std::string>>();
    std::shared_ptr<SignalOf<std::string>> onEndEdit = std::make_shared<SignalOf<std::string>>();

    void OnPointerClick(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    /// The caret position nearest a screen point, by the text's layout.
    std::int32_t PositionAt(Vector2 screenPoint) const;

private:
    friend struct CanvasFields;
    void SelectWordAt(std::int32_t position);
    void CopySelection() const;
    /// Whether a pointer went down this frame outside the field.
    bool PressedElsewhere() const;
    /// Gives the keyboard back when this field has it.
    void ReleaseKeyboard();
    void Insert(const std::u32string& typed);
    void Erase(std::int32_t from, std::int32_t to);
    void Changed();
    void Show();
    /// The code points [first, last) of `shown` that the text component shows.
    std::pair<std::int32_t, std::int32_t> Visible(const Text& t, const std::u32string& shown);
    Image* Caret();
    std::u32string _chars;
    std::string _text;
    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;
    Ref<Image> _caretImage;
    std::int32_t _caret = 0, _anchor = 0;
    std::int32_t _scroll = 0;  // the first code point shown
    bool _focused = false;
};

}  // namespace Tessel
