/*
 * Gives a text a selectable copy that cannot be changed, sets up and nudges an input field's
 * caret, passes sprite ids to a mesh text, and registers the two components for reflection. For
 * the selectable text, ChangeText has to build the field before a long press can enable it; the
 * pointer events then record the press and Update measures it. For the caret, a routine started by
 * Start finds it and sets its material, while a repeating tick moves it once it is known.
 */
#include "ui/widget/TextUtilities.h"

#include "base/VLogger.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/MeshText.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "ui/UGUITools.h"

namespace Vesk::VeskEngine::UI {

namespace {

// The start of a press and its age are both read from this one clock, so their difference is
// meaningful.
float GameTime() {
    return Tessel::Clock::Instance().time();
}

}  // namespace

// ---- TextSelector

void TextSelector::ChangeText() {
    if (!textcon) textcon = sceneObject()->GetComponent<Tessel::Text>();
    // Taken first: the field shows its own text in the text component.
    _shownText = textcon ? textcon->text() : std::string();
    // The field and its listeners are made once; later calls only refresh the text, so listeners
    // do not pile up.
    if (!_field) {
        if (auto* button = sceneObject()->GetComponent<Tessel::Button>()) {
            Base::VLogger::Warning("Add textselect and remove origin button!");
            // Destroyed at once, so the button is gone before the field is added to the same
            // object. Pointer events are passed on to bgButton only.
            Tessel::Object::DestroyImmediate(button);
        }
        _field = dynamic_cast<Tessel::InputField*>(UGUITools::AddMissingComponent(sceneObject(), "Tessel.InputField"));
        if (!_field) return;
        _field->set_textComponent(textcon.Get());
        _field->lineType = Tessel::LineType::MultiLineNewline;
        Tessel::Ref<TextSelector> self(this);
        _field->onValueChanged->AddListener(Tessel::Delegate<void(std::string)>::FromLambda([self](const std::string&) {
            // If set_text raises this event in turn, _restoring makes the nested call return
            // instead of restoring again without end.
            if (!self || self->_restoring || !self->_field) return;
            self->_restoring = true;
            self->_field->set_text(self->_shownText);
            self->_restoring = false;
        }));
        _field->onEndEdit->AddListener(Tessel::Delegate<void(std::string)>::FromLambda([self](const std::string&) {
            if (self && self->_field) self->_field->set_enabled(false);
        }));
    }
    // The field rests disabled until a long press, and _restoring keeps the listener out while the
    // new text goes in.
    _field->set_enabled(false);
    _restoring = true;
    _field->set_text(_shownText);
    _restoring = false;
}

// Sets the latch together with the field. After true, Update does nothing more for this press;
// after false, a press still held beyond the threshold enables the field again on the next Update.
void TextSelector::ActiveInputField(bool active) {
    _longPressTriggered = active;
    if (_field) _field->set_enabled(active);
}

// Clears the latch of the previous press, so that each new press can trigger once.
void TextSelector::OnPointerDown(Tessel::PointerEventData& e) {
    timePressStarted = GameTime();
    isPointerDown = true;
    _longPressTriggered = false;
    if (bgButton) bgButton->OnPointerDown(e);
}

void TextSelector::OnPointerUp(Tessel::PointerEventData& e) {
    isPointerDown = false;
    if (bgButton) bgButton->OnPointerUp(e);
}

// Leaving the text cancels a pending long press; coming back does not resume it without a new
// press.
void TextSelector::OnPointerExit(Tessel::PointerEventData& e) {
    isPointerDown = false;
    if (bgButton) bgButton->OnPointerExit(e);
}

void TextSelector::OnPointerClick(Tessel::PointerEventData& e) {
    if (bgButton) bgButton->OnPointerClick(e);
}

void TextSelector::Update() {
    if (!isPointerDown || _longPressTriggered) return;
    // The comparison is strict: with a threshold of 0.5, a press begun at 10.0 s does not trigger
    // at 10.5 s but in the first frame after it.
    if (GameTime() - timePressStarted > durationThreshold) ActiveInputField(true);
}

// ---- testFixInputCaret

void testFixInputCaret::Start() {
    StartRoutine(FindCaret());
}

Tessel::Routine testFixInputCaret::FindCaret() {
    Tessel::NextFrame frame;
    co_await frame;
    if (!inputfield) inputfield = sceneObject()->GetComponent<Tessel::InputField>();
    if (!inputfield) co_return;
    // The caret is found by name among the field's children: a field object called "Age" needs a
    // child called "Age Input Caret".
    caretgo = inputfield->transform()->Find(inputfield->sceneObject()->name() + " Input Caret");
    if (!caretgo) {
        // The field makes its caret when first focused; one more frame, and no more tries.
        Tessel::NextFrame again;
        co_await again;
        co_return;
    }
    if (auto* caret = caretgo->sceneObject()->GetComponent<Tessel::Graphic>()) {
        caret->set_material(Tessel::Graphic::defaultMaterial());
        if (auto* image = dynamic_cast<Tessel::Image*>(caret)) image->set_sprite(nullptr);  // the plain white texture
    }
}

void testFixInputCaret::OnEnable() {
    // The first tick comes after one second, the next ones every 0.2 s. OnDisable cancels by the
    // same name, so the two strings must stay equal.
    InvokeRepeating("tick", 1, 0.2f);
}

void testFixInputCaret::OnDisable() {
    CancelInvoke(std::string("tick"));
}

// From its initial 0, flag runs 1, 2, 0, which shifts x by 0, +0.5 and -0.5: an x of 10 becomes
// 10, 10.5, 10. Shifts are relative, so flag is kept while disabled; resetting it halfway through
// a cycle would leave the caret displaced for good.
void testFixInputCaret::tick() {
    if (!caretgo) return;
    flag = (flag + 1) % 3;
    Tessel::Vector3 p = caretgo->localPosition();
    p.x += static_cast<float>(flag - 1) * 0.5f;
    caretgo->set_localPosition(p);
}

// ---- GlyphMeshUGUIExtensions

void GlyphMeshUGUIExtensions::SetSprites(Tessel::MeshText& text, std::span<const std::int32_t> spriteIds) {
    text.SetSprites(spriteIds);
}

void DescribeTextUtilities(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<TextSelector>(types, "Vesk.VeskEngine.UI.TextSelector")
        .Base<Tessel::Component>()
        .Method<&TextSelector::ChangeText>("ChangeText")
        .Method<&TextSelector::ActiveInputField>("ActiveInputField")
        .Field<&TextSelector::bgButton>("bgButton", Tessel::Publish::No)
        .Field<&TextSelector::durationThreshold>("durationThreshold", Tessel::Publish::No);
    using C = testFixInputCaret;
    Tessel::DescribeComponent<C>(types, "Vesk.VeskEngine.UI.testFixInputCaret")
        .Base<Tessel::Component>()
        // Starting it again from a script looks for the caret once more.
        .Method<&C::Start>("Start")
        .Method<&C::OnEnable>("OnEnable")
        .Method<&C::OnDisable>("OnDisable")
        .Method<&C::tick>("tick")
        .Field<&C::inputfield>("inputfield")
        .Field<&C::caretgo>("caretgo");
}

}  // namespace Vesk::VeskEngine::UI
