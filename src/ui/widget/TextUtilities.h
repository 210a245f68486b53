#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/canvas/EventSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class Button;
class InputField;
class MeshText;
class Text;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// Lets the player select and copy a plain text by a long press: a multi-line input field laid
/// over the text is enabled only once the press has lasted `durationThreshold` seconds of game
/// time. Edits never stick, and ending the edit disables the field again. A button behind the
/// text (`bgButton`) still receives the presses and clicks. Call ChangeText after the text
/// changed. Main thread only.
class TextSelector : public Tessel::Component,
                     public Tessel::PointerDownHandler,
                     public Tessel::PointerUpHandler,
                     public Tessel::PointerExitHandler,
                     public Tessel::PointerClickHandler {
public:
    Tessel::Ref<Tessel::Button> bgButton;
    float durationThreshold = 0.5f;

    void ChangeText();
    void ActiveInputField(bool active);

    void OnPointerDown(Tessel::PointerEventData& e) override;
    void OnPointerUp(Tessel::PointerEventData& e) override;
    void OnPointerExit(Tessel::PointerEventData& e) override;
    void OnPointerClick(Tessel::PointerEventData& e) override;
    void Update() override;

    Tessel::InputField* field() const { return _field.Get(); }
    bool longPressTriggered() const { return _longPressTriggered; }

private:
    Tessel::Ref<Tessel::Text> textcon;
    Tessel::Ref<Tessel::InputField> _field;
    bool isPointerDown = false;
    bool _longPressTriggered = false;
    float timePressStarted = 0;
    std::string _shownText;  // what the field is put back to after an edit
    bool _restoring = false;
};

/// Gives an input field's caret the interface's default material on the plain white texture, and
/// nudges it by half a unit back and forth every 0.2 s (it is where it was every 0.6 s), so that
/// it is redrawn. Main thread only.
class testFixInputCaret : public Tessel::Component {
public:
    Tessel::Ref<Tessel::InputField> inputfield;
    Tessel::Ref<Tessel::Transform> caretgo;

    void tick();
    void OnEnable() override;
    void OnDisable() override;
    /// Looks for the caret a frame later, in a routine of this component.
    void Start() override;

private:
    Tessel::Routine FindCaret();
    std::int32_t flag = 0;
};

/// Fills a mesh text with one sprite tag per id: "<sprite=3><sprite=12>" for the ids 3 and 12.
/// Scripts call it as the mesh text's own `SetSprites(ids)`.
struct GlyphMeshUGUIExtensions {
    static void SetSprites(Tessel::MeshText& text, std::span<const std::int32_t> spriteIds);
};

void DescribeTextUtilities(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
