/*
 * Drives canvas widgets through the input path and checks what they hold and show afterwards.
 * Pointer, key and text events go into the shared Input queue, a frame of the shared FrameLoop
 * hands them to the widgets, and the test then reads back values, rectangles and the calls its
 * listeners recorded. Widgets are built first and a frame is run before they are pointed at or
 * measured, so that they have been set up and laid out. Focus, held keys, the clipboard and the
 * frame count carry over from step to step, so the order of the steps within a test matters. The
 * script test builds the same widgets from Lua and checks them there.
 */
#include <gtest/gtest.h>

#include "engine/canvas/CanvasFixture.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/device/DeviceInfo.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;
using namespace VeskTest;

namespace {

// Sends the whole string as one text event and runs one frame, so a field receives all of it at
// once, without any key press beside it.
void Type(const std::string& text) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.name = text;
    Input::Instance().Queue(e);
    FrameLoop::Instance().RunFrame();
}

// Runs a frame for the one event. A key sent with the default stays held until a second call
// passes false, which is how the tests keep shift or ctrl down around other keys.
void Key(const std::string& key, bool down = true) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.name = key;
    Input::Instance().Queue(e);
    FrameLoop::Instance().RunFrame();
}

// Takes two frames, one for the press and one for the release. Events queued before the call are
// delivered with the press, in its first frame.
void Tap(const std::string& key) {
    Key(key, true);
    Key(key, false);
}

}  // namespace

// Clicks the same toggle three times: the first turns it on, the second is refused by the group,
// and the third turns it off once the group allows that.
TEST_F(CanvasFixture, TogglesFlipAndAGroupKeepsOneOn) {
    auto* group = canvas->sceneObject()->AddComponent<ToggleGroup>();
    auto* a = Make<Image>("A", {50, 50}, {40, 40}, Color::white())->sceneObject()->AddComponent<Toggle>();
    auto* b = Make<Image>("B", {150, 50}, {40, 40}, Color::white())->sceneObject()->AddComponent<Toggle>();
    auto* check = Make<Image>("Check", {20, 20}, {10, 10}, Color::red(), b->transform());
    b->set_graphic(check);
    // A toggle starts on, so B is turned off before it joins the group. That leaves A as the one
    // that is on and gives the first click something to change.
    b->SetIsOnWithoutNotify(false);
    a->set_group(group);
    b->set_group(group);
    std::vector<bool> seen;
    b->onValueChanged->AddListener(Delegate<void(bool)>::FromLambda([&](bool on) { seen.push_back(on); }));
    FrameLoop::Instance().RunFrame();

    Press(InputEvent::Kind::PointerDown, 150, 50);
    Press(InputEvent::Kind::PointerUp, 150, 50);
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());  // the group turned it off
    EXPECT_TRUE(check->enabled());
    Press(InputEvent::Kind::PointerDown, 150, 50);  // the only one on stays on
    Press(InputEvent::Kind::PointerUp, 150, 50);
    EXPECT_TRUE(b->isOn());
    // With this set the group may have no toggle on, so the click that was refused a moment ago
    // now goes through.
    group->allowSwitchOff = true;
    Press(InputEvent::Kind::PointerDown, 150, 50);
    Press(InputEvent::Kind::PointerUp, 150, 50);
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(check->enabled());
    // Three clicks but two calls: the refused one changes nothing and so must not notify.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// The slider spans x 50 to 150 on the screen, so with a range of 0 to 10 each 10 pixels are worth
// 1.
TEST_F(CanvasFixture, SlidersFollowThePointer) {
    auto* back = Make<Image>("Slider", {100, 50}, {100, 20}, Color::white());
    auto* slider = back->sceneObject()->AddComponent<Slider>();
    auto* fill = Make<Image>("Fill", {0, 0}, {0, 0}, Color::green(), back->transform());
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    slider->set_fillRect(fill->rectTransform());
    std::vector<float> seen;
    slider->onValueChanged->AddListener(Delegate<void(float)>::FromLambda([&](float v) { seen.push_back(v); }));
    FrameLoop::Instance().RunFrame();

    Press(InputEvent::Kind::PointerDown, 125, 50);  // three quarters along
    EXPECT_EQ(slider->value(), 8.0f);               // 7.5 to the whole number
    Press(InputEvent::Kind::PointerMove, 140, 60);  // a drag past the threshold
    // The value stops at the maximum: x 200 would be 15 on this scale. The release at the same
    // place adds no further call.
    Press(InputEvent::Kind::PointerMove, 200, 60);  // beyond the end
    Press(InputEvent::Kind::PointerUp, 200, 60);
    EXPECT_EQ(slider->value(), 10.0f);
    // The fill shows the value through its anchor, which is the share of the range: 10 of 10 gives
    // 1.
    EXPECT_EQ(fill->rectTransform()->anchorMax().x, 1.0f);
    slider->set_value(-3);
    EXPECT_EQ(slider->value(), 0.0f);
    // One entry for each change of value: 8 from the press, 9 from the move to x 140, 10 from the
    // move past the end, and 0 from setting -3, which is clamped to the minimum and notifies as
    // the pointer does.
    EXPECT_EQ(seen, (std::vector<float>{8, 9, 10, 0}));
}

// The view is 80 high and the content 300, so the content can travel 220. The vertical normalized
// position is 1 at the top and 0 at the bottom.
TEST_F(CanvasFixture, ScrollViewsDragTheirContentAndKeepItInView) {
    auto* view = Make<Image>("View", {100, 50}, {100, 80}, Color::white());
    view->sceneObject()->AddComponent<RectMask2D>();
    auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
    auto* content = Make<Image>("Content", {0, 0}, {100, 300}, Color::blue(), view->transform());
    auto* crt = content->rectTransform();
    // With anchors and pivot all at the top left, the anchored y is the distance scrolled down
    // from the top, so the checks below can read it directly.
    crt->set_anchorMin({0, 1});
    crt->set_anchorMax({0, 1});
    crt->set_pivot({0, 1});
    crt->set_anchoredPosition({0, 0});  // its top at the view's top
    scroll->set_content(crt);
    scroll->horizontal = false;
    // Without inertia the content stays where the pointer left it, which makes exact positions
    // testable.
    scroll->inertia = false;
    scroll->movementType = MovementType::Clamped;
    FrameLoop::Instance().RunFrame();

    Press(InputEvent::Kind::PointerDown, 100, 30);
    Press(InputEvent::Kind::PointerMove, 130, 60);  // sideways too, but only vertical scrolling
    Press(InputEvent::Kind::PointerMove, 130, 90);
    Press(InputEvent::Kind::PointerUp, 130, 90);
    // The pointer went from y 30 to y 90, and all 60 count, including the part before the drag was
    // recognized. The 30 sideways leave x at 0.
    EXPECT_EQ(crt->anchoredPosition(), Vector2(0, 60));
    EXPECT_NEAR(scroll->normalizedPosition().y, 1 - 60.0f / 220.0f, 1e-4);

    Press(InputEvent::Kind::PointerDown, 100, 10);  // far down: clamped at the content's bottom
    Press(InputEvent::Kind::PointerMove, 100, 40);
    // The pointer travels 390 from its press, which would put the content at 60 + 390 = 450.
    // Clamping holds it at 220.
    Press(InputEvent::Kind::PointerMove, 100, 400);
    Press(InputEvent::Kind::PointerUp, 100, 400);
    EXPECT_EQ(crt->anchoredPosition(), Vector2(0, 220));
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-4);

    scroll->movementType = MovementType::Elastic;
    // The position is applied at once: the next line reads it without a frame in between.
    scroll->set_normalizedPosition({0, 1});
    EXPECT_EQ(crt->anchoredPosition(), Vector2(0, 0));
    crt->set_anchoredPosition({0, -40});  // pulled past the top: springs back when let go
    // The spring works over frames, so it is given 30 of them and checked to within half a unit
    // instead of exactly.
    for (int i = 0; i < 30; ++i) FrameLoop::Instance().RunFrame();
    EXPECT_NEAR(crt->anchoredPosition().y, 0, 0.5f);
}

// Pointer events are in pixels while sizes and positions are in canvas units. The widgets have to
// convert, or a drag would move the content only half as far as the pointer.
TEST_F(CanvasFixture, OnTheGamesCameraCanvasSlidersAndScrollViewsFollowThePointerInItsUnits) {
    UseGameCanvas({400, 200});                                                  // a unit is half a pixel
    auto* back = Make<Image>("Slider", {200, 100}, {200, 40}, Color::white());  // 100 pixels about (100, 50)
    auto* slider = back->sceneObject()->AddComponent<Slider>();
    slider->maxValue = 10;
    auto* view = Make<Image>("View", {200, 170}, {200, 40}, Color::white());  // 100 x 20 pixels about (100, 85)
    auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
    auto* content = Make<Image>("Content", {0, 0}, {600, 40}, Color::blue(), view->transform());
    scroll->set_content(content->rectTransform());
    scroll->vertical = false;
    scroll->inertia = false;
    // No clamping or spring takes part, so the content's position is the plain drag distance.
    scroll->movementType = MovementType::Unrestricted;
    FrameLoop::Instance().RunFrame();

    Press(InputEvent::Kind::PointerDown, 125, 50);  // three quarters along
    Press(InputEvent::Kind::PointerUp, 125, 50);
    // Whole numbers are not asked for here, so three quarters of 10 stays 7.5.
    EXPECT_NEAR(slider->value(), 7.5f, 1e-3);
    Press(InputEvent::Kind::PointerDown, 120, 85);
    Press(InputEvent::Kind::PointerMove, 100, 85);
    Press(InputEvent::Kind::PointerMove, 90, 85);
    Press(InputEvent::Kind::PointerUp, 90, 85);
    EXPECT_NEAR(content->rectTransform()->anchoredPosition().x, -60, 1e-3);  // 30 pixels are 60 units
}

// Follows one field through typing, selecting, ending and hiding, and then a second field beside
// it. The listener's list grows along the way, and its length shows which steps count as the end
// of an edit.
TEST_F(CanvasFixture, InputFieldsTakeTypingWithACaretAndASelection) {
    auto* box = Make<Image>("Name", {100, 50}, {160, 40}, Color::white());
    auto* label = Make<Text>("Label", {80, 20}, {160, 40}, Color::black(), box->transform());
    auto* field = box->sceneObject()->AddComponent<InputField>();
    field->set_textComponent(label);
    // The limit counts characters, not bytes: the six in "a1234好" take eight bytes in UTF-8.
    field->characterLimit = 6;
    std::vector<std::string> ended;
    field->onEndEdit->AddListener(Delegate<void(std::string)>::FromLambda([&](std::string t) { ended.push_back(t); }));
    FrameLoop::Instance().RunFrame();
    EXPECT_FALSE(Input::Instance().textInputActive());  // keys are not text until a field wants it

    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(Input::Instance().textInputActive());
    Type("ab你好");
    EXPECT_EQ(field->text(), "ab你好");
    EXPECT_EQ(label->text(), "ab你好");
    // Caret positions count characters too: "ab你好" is four, though it is eight bytes long.
    EXPECT_EQ(field->caretPosition(), 4);
    // The field makes its caret itself, as a child of its own object named after it.
    auto* caret = box->transform()->Find("Name Input Caret");
    ASSERT_NE(caret, nullptr);

    Tap("left");
    // Shift is held over both taps, so the anchor stays at 3, where the first tap left the caret,
    // while the caret moves on to 1.
    Key("left shift");
    Tap("left");
    Tap("left");
    Key("left shift", false);
    EXPECT_EQ(field->selectionAnchorPosition(), 3);
    EXPECT_EQ(field->caretPosition(), 1);
    Type("X");  // replaces "b你"
    EXPECT_EQ(field->text(), "aX好");
    Tap("backspace");
    EXPECT_EQ(field->text(), "a好");
    // The field holds two characters, so four of the eight fit. They go in at the caret, between
    // "a" and "好".
    Type("12345678");  // up to the limit of six
    EXPECT_EQ(field->text(), "a1234好");
    Tap("return");
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(Input::Instance().textInputActive());
    EXPECT_EQ(ended, (std::vector<std::string>{"a1234好"}));

    // Text typed in the frame of a return is the line's end, in a single line and in many.
    for (const LineType type : {LineType::SingleLine, LineType::MultiLineNewline}) {
        // The field is activated with "a" already in it. The new text is added behind it, so
        // activation neither clears the text nor selects it for replacement.
        field->lineType = type;
        field->set_text("a");
        field->ActivateInputField();
        InputEvent text;
        text.kind = InputEvent::Kind::Text;
        text.name = "bc";
        // Queued without a frame of its own, so it shares one with the return that Tap sends next.
        // The text must go in first, or the line would end without it.
        Input::Instance().Queue(text);
        Tap("return");
        EXPECT_EQ(field->text(), type == LineType::SingleLine ? "abc" : "abc\n");
    }
    field->lineType = LineType::SingleLine;
    // Return only adds a line break in the many-line mode and leaves the field focused, so this
    // call is what ends that edit and reports "abc\n".
    field->DeactivateInputField();
    EXPECT_EQ(ended, (std::vector<std::string>{"a1234好", "abc", "abc\n"}));
    // Keeps just the first entry, so the counts below start from one.
    ended.resize(1);

    field->contentType = ContentType::IntegerNumber;
    field->set_text("");
    field->ActivateInputField();
    // The number type takes the leading minus and the digits and drops the "x".
    Type("-4x2");
    EXPECT_EQ(field->text(), "-42");

    // A press elsewhere ends the edit as return does; hiding the field gives the keyboard back.
    Press(InputEvent::Kind::PointerDown, 300, 50);
    Press(InputEvent::Kind::PointerUp, 300, 50);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(Input::Instance().textInputActive());
    EXPECT_EQ(ended.back(), "-42");
    field->ActivateInputField();
    ASSERT_TRUE(Input::Instance().textInputActive());
    box->sceneObject()->SetActive(false);
    EXPECT_FALSE(Input::Instance().textInputActive());
    // Still two entries, the first edit and "-42": hiding the field releases the keyboard without
    // reporting an end of edit.
    EXPECT_EQ(ended.size(), 2u);

    // A press on a second field moves the keyboard there; the first one's edit ends.
    box->sceneObject()->SetActive(true);
    // Spans y 82 to 98, clear of the first field's 30 to 70, so a press at y 90 can reach only
    // this one.
    auto* other = Make<Image>("Other", {100, 90}, {160, 16}, Color::white());
    auto* otherLabel = Make<Text>("Label", {80, 8}, {160, 16}, Color::black(), other->transform());
    auto* second = other->sceneObject()->AddComponent<InputField>();
    second->set_textComponent(otherLabel);
    field->ActivateInputField();
    Press(InputEvent::Kind::PointerDown, 100, 90);
    Press(InputEvent::Kind::PointerUp, 100, 90);
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(second->isFocused());
    EXPECT_TRUE(Input::Instance().textInputActive());
    EXPECT_EQ(ended.size(), 3u);
    Type("7");
    EXPECT_EQ(second->text(), "7");
    EXPECT_EQ(field->text(), "-42");

    // The back key puts the keyboard away and ends the edit, and is not the game's in that frame;
    // with no field typing it is the game's again.
    Key("escape");
    EXPECT_FALSE(second->isFocused());
    EXPECT_FALSE(Input::Instance().textInputActive());
    EXPECT_FALSE(Input::Instance().backPressed());
    // The key must be let go before it can count as a new press.
    Key("escape", false);
    Key("escape");
    EXPECT_TRUE(Input::Instance().backPressed());
    Key("escape", false);
    Type("w");
    EXPECT_EQ(second->text(), "7");
}

// The field keeps the whole text while its label is given only the stretch that fits. The test
// moves the caret to both ends and into the middle, and checks each time that the stretch is one
// row with the caret inside the box.
TEST_F(CanvasFixture, SingleLineFieldsShowOneRowWithTheCaretInSight) {
    auto* box = Make<Image>("Say", {100, 50}, {120, 30}, Color::white());
    auto* label = Make<Text>("Label", {60, 15}, {120, 30}, Color::black(), box->transform());
    label->set_alignment(TextAnchor::MiddleLeft);
    auto* field = box->sceneObject()->AddComponent<InputField>();
    field->set_textComponent(label);
    FrameLoop::Instance().RunFrame();
    const auto corners = box->rectTransform()->GetWorldCorners();
    const auto caretX = [&] { return box->transform()->Find("Say Input Caret")->position().x; };
    // Lays the label's current text out afresh with the label's own settings and size, so a text
    // that would wrap shows up as more than one row.
    const auto rows = [&] {
        TextGenerator g;
        g.Populate(label->text(), label->GetGenerationSettings(label->rectTransform()->rect().size()));
        return g.lineCount();
    };
    const auto inSight = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(rows(), 1) << label->text();
        EXPECT_GE(caretX(), corners[0].x - 1e-3f);
        EXPECT_LE(caretX(), corners[2].x + 1e-3f);
    };

    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    const std::string typed = "a line much longer than the field is wide";
    Type(typed);
    EXPECT_EQ(field->text(), typed);
    inSight("typed to its end");
    // The text has to be cut for the rest to mean anything. With nothing hidden on the left, the
    // first shown character would be 0 and the one before it would not exist.
    ASSERT_LT(label->text().size(), typed.size());
    EXPECT_TRUE(typed.ends_with(label->text())) << label->text();
    Tap("home");
    inSight("back at its start");
    EXPECT_TRUE(typed.starts_with(label->text())) << label->text();
    Tap("end");
    inSight("at its end again");
    // A press counts in the whole text: at the left edge it lands on the first character shown.
    const auto first = static_cast<std::int32_t>(typed.size() - label->text().size());
    // Two presses close together select a word, so frames are let pass to make this one a plain
    // press.
    for (int i = 0; i < 30; ++i) FrameLoop::Instance().RunFrame();  // well apart from the first press
    Press(InputEvent::Kind::PointerDown, corners[0].x + 1, 50);
    Press(InputEvent::Kind::PointerUp, corners[0].x + 1, 50);
    EXPECT_EQ(field->caretPosition(), first);
    Tap("backspace");
    // The character removed is the one before the first shown, which was out of sight. Were 15 of
    // the 41 shown, the caret would be at 26 and character 25 would go.
    EXPECT_EQ(field->text(),
              typed.substr(0, static_cast<std::size_t>(first - 1)) + typed.substr(static_cast<std::size_t>(first)));
    inSight("after an edit inside it");
}

TEST_F(CanvasFixture, InputFieldsPlaceTheCaretAndSelectionByThePointerAndCopyIt) {
    auto* box = Make<Image>("Say", {100, 50}, {190, 40}, Color::white());
    auto* label = Make<Text>("Label", {95, 20}, {190, 40}, Color::black(), box->transform());
    label->set_alignment(TextAnchor::MiddleLeft);
    auto* field = box->sceneObject()->AddComponent<InputField>();
    field->set_textComponent(label);
    field->set_text("hello brave world");
    FrameLoop::Instance().RunFrame();
    // The screen point in the left or right half of character i, from the label's own layout.
    TextGenerator g;
    g.Populate(label->text(), label->GetGenerationSettings(label->rectTransform()->rect().size()));
    // Aims at a quarter or three quarters of the character's width, well off its middle, where the
    // caret's side changes. The height is half a line below the cursor position. The layout is
    // taken once, so the points hold only while the label's text and place stay the same.
    const auto at = [&](int i, bool right) {
        const UICharInfo& c = g.characters()[static_cast<std::size_t>(i)];
        const float x = c.cursorPos.x + c.charWidth * (right ? 0.75f : 0.25f);
        const Vector3 w = label->transform()->TransformPoint({x, c.cursorPos.y - g.lines()[0].height / 2, 0});
        return Vector2(w.x, w.y);
    };
    const auto press = [](InputEvent::Kind kind, Vector2 p) { Press(kind, p.x, p.y); };

    press(InputEvent::Kind::PointerDown, at(6, false));  // before the "b"
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->caretPosition(), 6);
    press(InputEvent::Kind::PointerMove, at(10, true));  // a drag to after the "e"
    press(InputEvent::Kind::PointerMove, at(10, true) + Vector2(0.5f, 0));
    press(InputEvent::Kind::PointerUp, at(10, true));
    EXPECT_EQ(field->selectionAnchorPosition(), 6);
    // The press fell in the left half of character 6 and the drag ended in the right half of
    // character 10, so the selection runs from 6 to 11, the five letters of "brave".
    EXPECT_EQ(field->caretPosition(), 11);
    Key("left ctrl");
    Tap("c");
    Key("left ctrl", false);
    EXPECT_EQ(DeviceInfo::clipboard(), "brave");
    EXPECT_EQ(field->text(), "hello brave world");  // copying types nothing

    for (int i = 0; i < 30; ++i) FrameLoop::Instance().RunFrame();  // well apart from the last press
    press(InputEvent::Kind::PointerDown, at(14, true));             // twice on "world"
    press(InputEvent::Kind::PointerUp, at(14, true));
    press(InputEvent::Kind::PointerDown, at(14, true));
    press(InputEvent::Kind::PointerUp, at(14, true));
    // The second press widens the selection to the word: "world" is characters 12 to 16, so the
    // caret ends at 17.
    EXPECT_EQ(field->selectionAnchorPosition(), 12);
    EXPECT_EQ(field->caretPosition(), 17);

    // A read-only field still selects and copies; a password never leaves the field.
    field->readOnly = true;
    // Ctrl stays down until after the password's copy. The selection is still "world" from the
    // double press, and the clipboard held "brave", so a change proves the copy.
    Key("left ctrl");
    Tap("c");
    EXPECT_EQ(DeviceInfo::clipboard(), "world");
    field->readOnly = false;
    field->contentType = ContentType::Password;
    // The whole text is selected here, so a copy that went through would replace "world" on the
    // clipboard.
    field->SelectAll();
    Tap("c");
    Key("left ctrl", false);
    EXPECT_EQ(DeviceInfo::clipboard(), "world");
    // Past the end of the text the caret goes to its end.
    field->contentType = ContentType::Standard;
    for (int i = 0; i < 30; ++i) FrameLoop::Instance().RunFrame();
    press(InputEvent::Kind::PointerDown, at(16, true) + Vector2(30, 0));
    EXPECT_EQ(field->caretPosition(), 17);
    press(InputEvent::Kind::PointerUp, at(16, true) + Vector2(30, 0));
}

// The column's children are stacked from the top down, and the grid's fill each row before
// starting the next.
TEST_F(CanvasFixture, LayoutGroupsPlaceTheirChildren) {
    auto* column = Make<Image>("Column", {100, 50}, {100, 100}, Color::white());
    auto* group = column->sceneObject()->AddComponent<VerticalLayoutGroup>();
    group->padding = RectOffset(5, 5, 10, 0);
    group->spacing = 4;
    // The rows are made 30 wide. Under the group's control they take the column's 100 less 5 on
    // either side, which is the 90 expected below.
    group->childControlWidth = true;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* row = Make<Image>("Row", {0, 0}, {30, 20}, Color::white(), column->transform());
        rows.push_back(row->rectTransform());
    }
    // The middle row's preferred height takes the place of its own 20. From the top at 100, less
    // 10 of padding, row 0 spans 90 to 70. After a gap of 4, row 1 spans 66 to 36, and after
    // another, row 2 spans 32 to 12.
    rows[1]->sceneObject()->AddComponent<LayoutElement>()->preferredHeight = 30;
    FrameLoop::Instance().RunFrame();
    // The column's top edge is at y 100 on the screen, its left at 50.
    const struct {
        int row;
        Rect expected;  // screen rectangle
    } cases[] = {{0, {55, 70, 90, 20}}, {1, {55, 36, 90, 30}}, {2, {55, 12, 90, 20}}};
    for (const auto& c : cases) {
        // Corner 0 is the lower left and corner 2 the upper right, enough to rebuild the
        // rectangle.
        const auto corners = rows[static_cast<std::size_t>(c.row)]->GetWorldCorners();
        EXPECT_EQ(Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y),
                  c.expected)
            << c.row;
    }

    auto* grid = Make<Image>("Grid", {100, 50}, {100, 100}, Color::white());
    auto* cells = grid->sceneObject()->AddComponent<GridLayoutGroup>();
    cells->cellSize = {20, 20};
    cells->spacing = {5, 5};
    cells->constraint = GridConstraint::FixedColumnCount;
    cells->constraintCount = 3;
    std::vector<RectTransform*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(Make<Image>("Cell", {0, 0}, {1, 1}, Color::white(), grid->transform())->rectTransform());
    FrameLoop::Instance().RunFrame();
    // Item 4 with three columns is row 1, column 1. Each step is a cell of 20 and a gap of 5, and
    // the last 10 reaches the cell's middle: (85, 65).
    EXPECT_EQ(items[4]->position(), Vector3(50 + 25 + 10, 100 - 25 - 10, 0));  // second row, second column
}

// The checks are the script's own asserts. The toggle starts on, so setting it to false is a
// change and is heard once. The slider's maximum is set before its value, since a value is clamped
// to the range in force: 3 of 4 is then 0.75.
TEST_F(CanvasFixture, ScriptsBuildWidgets) {
    ScriptMachine lua;
    lua.Run(R"(
        local parent = Tessel.SceneObject.Find("Canvas").transform
        local function element(name, w, h)
            local o = Tessel.SceneObject(name)
            local rt = o:AddComponent("Tessel.RectTransform")
            rt:SetParent(parent, false)
            rt.sizeDelta = Tessel.Vector2(w, h)
            o:AddComponent("Tessel.Image")
            return o
        end
        local t = element("Toggle", 40, 40):AddComponent("Tessel.Toggle")
        seen = {}
        t.onValueChanged:AddListener(function(on) seen[#seen + 1] = on end)
        t.isOn = false
        local s = element("Slider", 100, 20):AddComponent("Tessel.Slider")
        s.maxValue = 4
        s.value = 3
        assert(s.normalizedValue == 0.75)
        local list = element("List", 100, 100)
        local g = list:AddComponent("Tessel.VerticalLayoutGroup")
        g.spacing = 2
        g.padding = Tessel.RectOffset(1, 2, 3, 4)
        local field = element("Field", 100, 30):AddComponent("Tessel.InputField")
        field.text = "hi"
        assert(field.text == "hi" and not field.isFocused)
        assert(#seen == 1 and seen[1] == false)
    )",
            "=test");
}

// Typing as fast as a window delivers it: each key's press, text and release queued at once, two
// keys in a frame. The field takes them as they come and shows what it holds at every frame.
TEST_F(CanvasFixture, FastTypingReachesTheFieldAsItComes) {
    auto* box = Make<Image>("Say", {160, 50}, {300, 34}, Color::white());
    auto* label = Make<Text>("Label", {150, 17}, {280, 30}, Color::black(), box->transform());
    label->set_alignment(TextAnchor::MiddleLeft);
    label->set_fontSize(19);
    auto* field = box->sceneObject()->AddComponent<InputField>();
    field->set_textComponent(label);
    FrameLoop::Instance().RunFrame();
    Press(InputEvent::Kind::PointerDown, 160, 50);
    Press(InputEvent::Kind::PointerUp, 160, 50);
    ASSERT_TRUE(field->isFocused());
    const auto queue = [](InputEvent::Kind kind, const std::string& name) {
        InputEvent e;
        e.kind = kind;
        e.name = name;
        Input::Instance().Queue(e);
    };
    // Unlike Tap, this runs no frame, so several keys can be queued for the same one. Keys that
    // write nothing, such as backspace, pass an empty text.
    const auto key = [&](const std::string& name, const std::string& text) {
        queue(InputEvent::Kind::KeyDown, name);
        if (!text.empty()) queue(InputEvent::Kind::Text, text);
        queue(InputEvent::Kind::KeyUp, name);
    };
    const auto shows = [&](const std::string& held) {
        SCOPED_TRACE(held);
        EXPECT_EQ(field->text(), held);
        EXPECT_EQ(field->caretPosition(), static_cast<std::int32_t>(held.size()));
        // The end of the line and a glyph for each of its visible characters.
        EXPECT_TRUE(held.ends_with(label->text())) << label->text();
        // Every string ends with the empty one, so the check before this would pass for a label
        // that shows nothing.
        EXPECT_FALSE(label->text().empty());
        // Called before the indices are read; the vertices it returns are not needed here.
        label->localVertices();
        const auto ink = static_cast<std::size_t>(
            std::count_if(label->text().begin(), label->text().end(), [](char c) { return c != ' '; }));
        // A glyph is two triangles, six indices, and spaces have none: "01234" gives 30 indices.
        EXPECT_EQ(label->indices().size() / 6, ink);
    };

    const std::string line = "a line well past the field's right end, 01234";
    // The line has 45 characters, so the last frame carries a single one, and the limits keep the
    // loop and the expected text within the line.
    for (std::size_t i = 0; i < line.size(); i += 2) {
        for (std::size_t j = i; j < std::min(i + 2, line.size()); ++j) {
            const std::string c(1, line[j]);
            key(c == " " ? "space" : c, c);
        }
        FrameLoop::Instance().RunFrame();
        shows(line.substr(0, std::min(i + 2, line.size())));
    }
    // The same key again and again, a press a frame: each one counts in its frame.
    for (std::size_t n = 1; n <= 10; ++n) {
        // Press and release arrive in the same frame, so the key is already up again when the
        // frame ends, and the press must still delete one character.
        key("backspace", "");
        FrameLoop::Instance().RunFrame();
        shows(line.substr(0, line.size() - n));
    }
    // A key that edits waits for the text typed before it, and text typed after it follows.
    key("x", "x");
    // One frame cannot take all three: the first shows the "x", and the second runs the backspace
    // that removes it and then adds the "y". Handled out of order, the backspace would delete a
    // character of the line or the "y" instead.
    key("backspace", "");
    key("y", "y");
    FrameLoop::Instance().RunFrame();
    shows(line.substr(0, line.size() - 10) + "x");
    FrameLoop::Instance().RunFrame();
    shows(line.substr(0, line.size() - 10) + "y");
}
