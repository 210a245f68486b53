/*
 * Feeds marked-up messages to the rich text widget and compares what comes out: the string given
 * to the text component, the child objects made for images, faces and links, and the pixels and
 * clicks on a drawn canvas. setMsg drives nearly all of it, turning markup into realShowContent
 * and recording images and links as positions in that string. The same positions index the
 * generator's vertices, four to a character, which is how the geometry tests find a letter on
 * screen. Tests that need ticking or a second Init go through the behaviour component, the others
 * use a bare widget.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/canvas/Graphic.h"
#include "engine/foundation/Utf8.h"
#include "engine/scene/FrameLoop.h"
#include "engine/script/ScriptMachine.h"
#include "ui/richtext/RichTextFixture.h"
#include "ui/richtext/UMultiImageBehavior.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::UI;
using Tessel::SceneObject;

namespace {

// The result has one entry more than the text has newlines, so empty text gives one empty line and
// a trailing newline gives an empty last line. That makes its size comparable with lineCount().
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines{""};
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

// Looks at direct children and skips inactive ones. The widget keeps unused image objects as
// inactive children, so counting without the activeSelf test would include leftovers of earlier
// messages.
std::vector<SceneObject*> ActiveChildren(SceneObject* o, const std::string& prefix) {
    std::vector<SceneObject*> out;
    for (Tessel::Transform* t : o->transform()->children())
        if (t->sceneObject()->activeSelf() && t->sceneObject()->name().starts_with(prefix))
            out.push_back(t->sceneObject());
    return out;
}

}  // namespace

// One widget takes all the messages in turn, so each case also shows that nothing of the message
// before it is left in the result.
TEST_F(RichTextTest, MarkupBecomesColourTagsSpacersAndLinks) {
    auto* go = MakeText(300);
    auto w = UMultiImageText::Create(go);
    w->setMsg("x");  // measures the spacers
    const std::string A = UMultiImageText::COLOR_ALPHA, E = UMultiImageText::COLOR_END;
    // The sprite's width is scaled by the text height over 16, and the number of bars is rounded
    // up so that the run is never narrower than the scaled image. With a text height of 16, a bar
    // 4 wide and a sprite 16 wide this gives 16 / 16 * 16 / 4 = 4 bars. Both measures are read
    // from the widget, so a setMsg has to come before the first call.
    const auto spacers = [&](float spriteWidth) {
        return std::string(
            static_cast<std::size_t>(std::ceil(w->textPixelHeight / 16 * spriteWidth / w->spacePixelWidth)), '|');
    };
    // The run of bars stands between the alpha tag and its end tag, and those tags count as
    // characters in later positions.
    const std::string heart = A + spacers(16) + E, face = A + spacers(16) + E;
    const struct {
        std::string message, shown;
    } cases[] = {
        {"a##b", "a#b"},
        {"#Rx###ny", "<color=#ff0000>x#</color>y"},  // "###n": a "#", then a closer
        {"#R#nz", "z"},                              // an empty span leaves nothing
        {"#Ra#Gb#n#n", "<color=#ff0000>a<color=#00ff00>b</color></color>"},
        {"#RA", "<color=#ff0000>A</color>"},  // "#RA" is no key, "#R" is
        {"#Q #n", "#Q #n"},                   // unknown code, closer with nothing open
        {"#5#n", heart},
        {"#R#5#n#n", "<color=#ff0000>" + heart + "</color>"},  // both closers stay
        {"#7#n #9#n", "#7#n #9#n"},                            // no such id; no such sprite
        {"#123#n", face + "#n"},                               // three digits that are no image: a face
        {"#123", face},
        {"#456", "#456"},                                                             // a face without its first frame
        {"#Ra#L=d#nb", "<color=#ff0000>a</color><color=#0000ff>[b</color></color>"},  // open spans closed at the end
        {"\\<a=d1>go</a> <a=d2>no</a>", "<color=#0000ff>[go]</color> <a=d2>no</a>"},
        {"a#rb", "a\nb"},
    };
    for (const auto& c : cases) {
        w->setMsg(c.message);
        EXPECT_EQ(w->realShowContent, c.shown) << c.message;
        // The component must hold the very string the widget reports, because link and image
        // positions are indices into it.
        EXPECT_EQ(static_cast<Tessel::Text*>(w->textComponent.Get())->text(), c.shown);
    }
    // Shown as "ab<color=#0000ff>[cd]</color>". The first "#n" ends the link's data and the second
    // closes the link.
    w->setMsg("ab#L=data#ncd#n");
    ASSERT_EQ(w->linkList.size(), 1u);
    EXPECT_EQ(w->linkList[0].linkString, "data");
    EXPECT_EQ(w->linkList[0].start, 2 + 15);  // after "ab" and the colour tag: the "["
    // The range is half open: the "[" is at 17, "[cd]" is 4 long, and 21 is the first position
    // after the "]".
    EXPECT_EQ(w->linkList[0].stop, 2 + 15 + 4);
}

// Joins the wrapped lines again and measures each with the widget's own generator settings, so the
// checks hold for whatever widths the font has instead of fixed break positions.
TEST_F(RichTextTest, WrapsOnTheFontsMeasuresWithoutSplittingCharacters) {
    auto* go = MakeText(100);
    auto w = UMultiImageText::Create(go);
    const struct {
        std::string message;
        const char* why;
    } cases[] = {
        {"The quick brown fox jumps over the lazy dog and runs far away", "Latin"},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE8\x81\x8A\xE5\xA4\xA9\xE6\xB6\x88\xE6\x81\xAF\xE4\xB8\xAD\xE6\x96\x87\xE8\x81\x8A"
         "\xE5\xA4\xA9\xE6\xB6\x88\xE6\x81\xAF\xE4\xB8\xAD\xE6\x96\x87\xE8\x81\x8A\xE5\xA4\xA9\xE6\xB6\x88\xE6\x81\xAF",
         "Chinese"},
        {[] {
             // Forty letters, each followed by a two-byte combining acute accent. A break counted
             // in bytes or code points could fall between a letter and its mark.
             std::string s;
             for (int i = 0; i < 40; ++i) s += "e\xCC\x81";
             return s;
         }(),
         "combining marks"},
    };
    for (const auto& c : cases) {
        w->setMsg(c.message);
        const auto lines = Lines(w->realShowContent);
        // With a single line the checks on breaks below would have nothing to compare, so a
        // message that does not wrap fails here.
        ASSERT_GE(lines.size(), 2u) << c.why;
        std::string joined;
        Tessel::TextGenerator g;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            joined += lines[i];
            EXPECT_LE(g.GetPreferredWidth(lines[i], w->generatorSetting), w->textShowWidth) << c.why;
            EXPECT_FALSE(lines[i].starts_with("\xCC\x81")) << c.why;  // a mark stays with its letter
            if (i + 1 < lines.size()) {
                // Full: the next line's first character would not have fitted.
                const auto next = TextElementBounds(lines[i + 1]);
                // next[1] is the byte offset at which the second text element starts, so the
                // substr is the whole first element, marks included. Adding it must overflow the
                // width, or the line was broken too early.
                EXPECT_GT(g.GetPreferredWidth(lines[i] + lines[i + 1].substr(0, next[1]), w->generatorSetting),
                          w->textShowWidth)
                    << c.why << " line " << i;
            }
        }
        // Wrapping may add newlines and nothing else: even the space at a break has to survive in
        // one of the two lines.
        EXPECT_EQ(joined, c.message) << c.why;
        EXPECT_EQ(w->lineCount(), static_cast<std::int32_t>(lines.size())) << c.why;
    }

    // At a limit of two lines the second ends in "..." and nothing after it is analysed.
    w->setDefindLineCount(2);
    // The image token is put behind text that already overflows two lines, so an image object
    // would show that analysis went on past the limit.
    w->setMsg(std::string(cases[0].message) + "#5#n");
    auto lines = Lines(w->realShowContent);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].ends_with("...")) << lines[1];
    EXPECT_EQ(ActiveChildren(go, "img_").size(), 0u);
    Tessel::TextGenerator g;
    // The dots count towards the width too, so text has to be cut back until both fit.
    EXPECT_LE(g.GetPreferredWidth(lines[1], w->generatorSetting), w->textShowWidth);
    // An image that does not fit the last line is taken out with its wrappers, and "..." put after
    // the text before it.
    w->setMsg("Hello the world#R#5#n#5#n#5#n#5#n#5#n#5#n#5#n#5#n#5#n#5#n#n");
    lines = Lines(w->realShowContent);
    ASSERT_EQ(lines.size(), 2u);
    // The "#R" span is still open where the text is cut, so its closing tag has to follow the dots
    // to keep the tags paired.
    EXPECT_TRUE(w->realShowContent.ends_with("...</color>")) << w->realShowContent;
    // So is a face written as an image with no such id: nothing of its token follows the "...".
    for (const std::string lead : {"H", "Hi", "Hi!", "Hi a", "Hi ab", "Hi abc"}) {
        // Leads of one to six characters shift the faces along the line, so the cut is tried at
        // several offsets within the run of tokens. Each "#123#n" shows as a face and a literal
        // "#n", and that "#n" must go along with its face.
        std::string message = lead;
        for (int i = 0; i < 12; ++i) message += "#123#n";
        w->setMsg(message);
        lines = Lines(w->realShowContent);
        EXPECT_EQ(lines.size(), 2u) << w->realShowContent;
        EXPECT_TRUE(w->realShowContent.ends_with("...")) << w->realShowContent;
    }
    // The limit stays in force from one setMsg to the next, as the loop above relies on, until it
    // is reset.
    w->resetDefindLineCount();
}

// calcSize writes a form without tags into the text component and measures that. Bars stay, since
// they take up width, and a link keeps its brackets.
TEST_F(RichTextTest, MeasuringShowsSpacersAndNoColours) {
    auto* go = MakeText(300);
    auto w = UMultiImageText::Create(go);
    const auto [width, height] = w->calcSize("#Rab#n#5#n#L=x#nlink#n");
    const std::string shown = static_cast<Tessel::Text*>(w->textComponent.Get())->text();
    EXPECT_EQ(shown.find('<'), std::string::npos) << shown;
    EXPECT_TRUE(shown.starts_with("ab||")) << shown;
    EXPECT_TRUE(shown.ends_with("[link]")) << shown;
    Tessel::TextGenerator g;
    // The generator measures in pixels, while calcSize answers in the text's units, hence the
    // division.
    EXPECT_FLOAT_EQ(width, g.GetPreferredWidth(shown, w->generatorSetting) / w->textComponent->pixelsPerUnit());
    // Leaving out the bars must give a smaller width, which shows that the image's room is part of
    // the measure.
    EXPECT_GT(width, g.GetPreferredWidth("ab[link]", w->generatorSetting));
    EXPECT_GT(height, 0);
    // Measuring also has an effect: the object's own rect takes the computed height.
    EXPECT_EQ(go->GetComponent<Tessel::RectTransform>()->rect().height, height);
    // A data token that holds a link anywhere is measured as a link.
    w->calcSize("#R=a#L=b#nz#n");
    // The token's data runs to the first "#n", so "=a#L=b" is all data and "z" is the text. The
    // "#L" inside makes it a link, hence the brackets.
    EXPECT_EQ(static_cast<Tessel::Text*>(w->textComponent.Get())->text(), "[z]");
}

// Follows one image object through three messages by its pointer, to show that it is switched off
// and taken up again instead of being destroyed and made anew.
TEST_F(RichTextTest, ImageObjectsArePooledAndReused) {
    auto* go = MakeText(300);
    auto w = UMultiImageText::Create(go);
    w->setMsg("a#5#nb#123");
    auto images = ActiveChildren(go, "img_");
    ASSERT_EQ(images.size(), 1u);
    SceneObject* first = images[0];
    EXPECT_EQ(first->name(),
              "img_5_" + std::to_string(1 + UMultiImageText::COLOR_ALPHA.size()));  // its index in the shown text
    EXPECT_EQ(ActiveChildren(go, "ani_").size(), 1u);
    // Counts inactive children as well, so that the comparison after the reuse would notice an
    // extra object.
    const auto children = go->transform()->children().size();

    w->setMsg("no images");
    EXPECT_TRUE(ActiveChildren(go, "img_").empty());
    // The pointer is still used after its message has gone. That works because the pooled object
    // stays alive as an inactive child of the text.
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), go->transform());

    w->setMsg("xyz#6#n");
    images = ActiveChildren(go, "img_");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0], first);
    // A reused object is renamed for its new place: three characters of "xyz" and the alpha tag
    // come before its first bar, so an old index must not linger in the name.
    EXPECT_EQ(first->name(), "img_6_" + std::to_string(3 + UMultiImageText::COLOR_ALPHA.size()));
    EXPECT_EQ(first->GetComponent<Tessel::Image>()->sprite()->name(), "wide");
    EXPECT_EQ(go->transform()->children().size(), children);

    // An empty message forgets the stored one: a resize leaves the widget empty.
    w->setMsg("");
    w->UpdateCanvasScale();
    EXPECT_EQ(w->realShowContent, "");
}

// Uses the component because it can be initialised twice on one object, each time with a new
// widget that knows nothing of the children its predecessor made.
TEST_F(RichTextTest, ASecondInitTakesAwayTheOldWidgetsImagesAndHitAreas) {
    auto* go = MakeText(300);
    auto* behavior = go->AddComponent<UMultiImageBehavior>();
    behavior->Init();
    behavior->setMsg("a#5#nb#123 #L=x#nlink#n");
    for (const char* prefix : {"img_", "ani_", "link_"}) ASSERT_EQ(ActiveChildren(go, prefix).size(), 1u) << prefix;
    behavior->Init();
    for (const char* prefix : {"img_", "ani_", "link_"}) EXPECT_TRUE(ActiveChildren(go, prefix).empty()) << prefix;
    // The old children are already inactive right after Init. The child list is looked at only
    // once a frame has run, which gives destroyed objects time to leave it.
    Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(go->transform()->children().empty());
    behavior->setMsg("#5#n");  // the new widget makes its own
    EXPECT_EQ(ActiveChildren(go, "img_").size(), 1u);
}

// Goes from a character's position to its vertices, from there to screen points, and then asks the
// drawn picture and the pointer handling about those points.
TEST_F(RichTextTest, AnImageSitsOnItsSpacerAndALinksHitAreaOnItsLetters) {
    auto* go = MakeText(300, 10, 150, 24);
    auto w = UMultiImageText::Create(go);
    // Keeps both callback arguments, so the test can check the link's data as well as which area
    // object was reported.
    std::vector<std::pair<std::string, SceneObject*>> clicks;
    w->AddLinkCallback(UMultiImageText::VoidStringDelegate::FromLambda(
        [&clicks](std::string data, SceneObject* area) { clicks.emplace_back(data, area); }));
    w->setMsg("ab#5#ncd #L=item42#nSWORD#n");
    if (const char* dir = std::getenv("VESK_TEST_PICTURES")) {
        // Pictures to look at: as shown, and with the hit areas tinted.
        Tessel::RenderPipeline::Instance().CaptureScreenshot(std::string(dir) + "/richtext.png");
        // The capture is requested first and the frame drawn after it. The same order is kept for
        // the tinted picture.
        DrawFrame();
        for (auto* a : ActiveChildren(go, "link_")) a->GetComponent<Tessel::Image>()->set_color({1, 1, 0, 0.5f});
        Tessel::RenderPipeline::Instance().CaptureScreenshot(std::string(dir) + "/richtext-areas.png");
        DrawFrame();
        // The areas must be made transparent again, or the tint would change the pixels probed
        // below.
        for (auto* a : ActiveChildren(go, "link_")) a->GetComponent<Tessel::Image>()->set_color({1, 1, 1, 0});
    }
    DrawFrame();

    // The red square covers the middle of its spacer run, and nothing red lies beyond it.
    const auto images = ActiveChildren(go, "img_");
    ASSERT_EQ(images.size(), 1u);
    // A character's four vertices run clockwise from the top left: offset 0 is top left, 1 top
    // right, 2 bottom right and 3 bottom left. Tag characters have their quads too, so a position
    // in the shown text needs no correction.
    const auto& verts = w->textGenerator.verts();
    const float ppu = w->textComponent->pixelsPerUnit();
    const std::int32_t start = 2 + static_cast<std::int32_t>(UMultiImageText::COLOR_ALPHA.size());
    const std::size_t runLength = w->normalImageList[0].lenght;
    const Tessel::Vector3 runLeft = verts[static_cast<std::size_t>(4 * start)].position / ppu;
    // Takes the right edge of the last bar. A run of 4 bars starting at 20 ends with character 23,
    // whose top right vertex is 4 * 23 + 1 = 93.
    const Tessel::Vector3 runRight = verts[4 * (static_cast<std::size_t>(start) + runLength - 1) + 1].position / ppu;
    const Tessel::Vector3 runBottom = verts[static_cast<std::size_t>(4 * start + 3)].position / ppu;
    const auto mid = OnScreen(go, {(runLeft.x + runRight.x) / 2, (runLeft.y + runBottom.y) / 2, 0});
    EXPECT_EQ(Probe(static_cast<int>(mid.x), static_cast<int>(mid.y)), (std::array<int, 4>{255, 0, 0, 255}));
    // A point 12 units to the right of the run lies outside the image, so full red there would
    // mean that the image is too wide or misplaced.
    const auto past = OnScreen(go, {runRight.x + 12, (runLeft.y + runBottom.y) / 2, 0});
    EXPECT_NE(Probe(static_cast<int>(past.x), static_cast<int>(past.y))[0], 255);

    // The link's one hit area spans its letters from "[" to "]" and takes their clicks.
    const auto areas = ActiveChildren(go, "link_");
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->name(), "link_item42_0");
    auto* area = areas[0]->GetComponent<Tessel::RectTransform>();
    const auto& link = w->linkList[0];
    // Starts at the "[" and ends with the "]", as stop is one past it. The brackets belong to the
    // clickable part.
    for (std::int32_t i = link.start; i < link.stop; ++i) {
        const Tessel::Vector3 tl = verts[static_cast<std::size_t>(4 * i)].position / ppu;
        const Tessel::Vector3 br = verts[static_cast<std::size_t>(4 * i + 2)].position / ppu;
        const auto centre = OnScreen(go, (tl + br) * 0.5f);
        EXPECT_TRUE(area->ContainsScreenPoint(centre, nullptr)) << "character " << i;
    }
    // One past link.start steps over the "[" to the first letter of the link's own text.
    const Tessel::Vector3 s0 = verts[static_cast<std::size_t>(4 * (link.start + 1))].position / ppu;  // "S"
    const Tessel::Vector3 s2 = verts[static_cast<std::size_t>(4 * (link.start + 1) + 2)].position / ppu;
    const auto onS = OnScreen(go, (s0 + s2) * 0.5f);
    Pointer(Tessel::InputEvent::Kind::PointerDown, onS);
    Pointer(Tessel::InputEvent::Kind::PointerUp, onS);
    // A press and its release make one click, so a second entry would mean that the area had
    // reported both events.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, "item42");
    EXPECT_EQ(clicks[0].second, areas[0]);
    // Beside the link nothing is reported.
    const auto beside = OnScreen(go, {runLeft.x - 20, s0.y, 0});
    Pointer(Tessel::InputEvent::Kind::PointerDown, beside);
    Pointer(Tessel::InputEvent::Kind::PointerUp, beside);
    // The count is still that of the first click; a press outside the area must add nothing.
    EXPECT_EQ(clicks.size(), 1u);
}

// The image lies on top of the link's letters, so a press there reaches the link only if the image
// does not keep it for itself.
TEST_F(RichTextTest, APressOnAnImageInsideALinkIsThePressOfTheLink) {
    auto* go = MakeText(300, 10, 150, 24);
    auto w = UMultiImageText::Create(go);
    std::string clicked;
    w->set_onClickLink(UMultiImageText::VoidStringDelegate::FromLambda(
        [&clicked](std::string data, SceneObject*) { clicked = data; }));
    // The first "#n" ends the link's data, the second belongs to the image token and the third
    // closes the link, which puts the image inside the link's text.
    w->setMsg("#L=gem#nsee #5#n here#n");
    const auto images = ActiveChildren(go, "img_");
    ASSERT_EQ(images.size(), 1u);
    const auto centre = OnScreen(images[0], {0, 0, 0});
    Pointer(Tessel::InputEvent::Kind::PointerDown, centre);
    Pointer(Tessel::InputEvent::Kind::PointerUp, centre);
    EXPECT_EQ(clicked, "gem");
}

// At a scale of 2 one unit is two pixels, so a place left in the wrong measure is off by a factor
// of two instead of passing unnoticed.
TEST_F(RichTextTest, OnAScaledCanvasTheLayoutIsInPixelsAndThePlacesInUnits) {
    canvas->set_scaleFactor(2);
    Frame();
    auto* go = MakeText(100, 10, 150, 16);
    auto w = UMultiImageText::Create(go);
    w->setMsg("ab#5#n");
    EXPECT_FLOAT_EQ(w->textShowWidth, 200);  // pixels
    const auto images = ActiveChildren(go, "img_");
    ASSERT_EQ(images.size(), 1u);
    // The image in the text's units lies over its spacers, whose layout is in pixels.
    const auto& verts = w->textGenerator.verts();
    const std::size_t first = 2 + UMultiImageText::COLOR_ALPHA.size(), count = w->normalImageList[0].lenght;
    // Halving brings the pixel layout into units. A run from 40 to 72 pixels lies from 20 to 36
    // units, and an image centred on it belongs at 28; left in pixels it would stand at 56, beyond
    // the right edge.
    const float left = verts[4 * first].position.x / 2, right = verts[4 * (first + count - 1) + 1].position.x / 2;
    const float x = images[0]->transform()->localPosition().x;
    EXPECT_GT(x, left);
    EXPECT_LT(x, right);
    EXPECT_NEAR(images[0]->GetComponent<Tessel::RectTransform>()->sizeDelta().y, w->textPixelHeight, 1e-4);
    EXPECT_LT(w->textPixelHeight, 30);  // one line of a 16-unit font, in units
}

// A link has at most three areas however many lines it covers: one for its first line, one for its
// last and one that spans the lines between them. The text is 80 wide, so the three cases take
// one, two and more than two lines.
TEST_F(RichTextTest, ALinkOverSeveralLinesGetsAnAreaForEachPart) {
    auto* go = MakeText(80);
    auto w = UMultiImageText::Create(go);
    const struct {
        std::string text;
        std::vector<std::string> areas;
    } cases[] = {
        {"ok", {"link_d_0"}},
        {"abcdefghijklmnopq", {"link_d_0", "link_d_1"}},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", {"link_d_0", "link_d_1", "link_d_2"}},
    };
    for (const auto& c : cases) {
        w->setMsg("#L=d#n" + c.text + "#n");
        std::vector<std::string> names;
        for (auto* a : ActiveChildren(go, "link_")) names.push_back(a->name());
        // Sorted because the order of the children need not be that of the names, least of all
        // when objects are reused.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.areas) << w->realShowContent;
        ASSERT_EQ(w->linkList.size(), 1u);
        // The link keeps a list of its areas, and it must agree with the active children also
        // after a message that needed fewer or more.
        EXPECT_EQ(w->linkList[0].imageList.size(), c.areas.size());
    }
    if (const char* dir = std::getenv("VESK_TEST_PICTURES")) {  // the three areas, tinted
        for (auto* a : ActiveChildren(go, "link_")) a->GetComponent<Tessel::Image>()->set_color({1, 1, 0, 0.5f});
        Tessel::RenderPipeline::Instance().CaptureScreenshot(std::string(dir) + "/richtext-lines.png");
        DrawFrame();
    }
    // The middle lines' area is as high as all of them, and every letter of the link lies in an area.
    const auto lines = static_cast<float>(Lines(w->realShowContent).size());
    const auto areas = ActiveChildren(go, "link_");
    for (auto* a : areas) {
        if (a->name() != "link_d_2") continue;
        // The area numbered 2 is the middle one. For a link over five lines it is 5 - 2 = 3 text
        // heights tall.
        EXPECT_FLOAT_EQ(a->GetComponent<Tessel::RectTransform>()->sizeDelta().y, w->textPixelHeight * (lines - 2));
    }
    // Link positions count characters and not bytes, so the text is decoded before it is indexed
    // with them.
    const auto shown = Tessel::DecodeUtf8(w->realShowContent);
    const auto& verts = w->textGenerator.verts();
    for (std::int32_t i = w->linkList[0].start; i < w->linkList[0].stop; ++i) {
        // A line break inside the link has no letter that an area could cover.
        if (shown[static_cast<std::size_t>(i)] == U'\n') continue;
        const auto centre = OnScreen(go, (verts[static_cast<std::size_t>(4 * i)].position +
                                          verts[static_cast<std::size_t>(4 * i + 2)].position) *
                                             0.5f);
        const bool covered = std::any_of(areas.begin(), areas.end(), [&](SceneObject* a) {
            return a->GetComponent<Tessel::RectTransform>()->ContainsScreenPoint(centre, nullptr);
        });
        EXPECT_TRUE(covered) << "character " << i;
    }
}

// Reads the current frame from the sprite's name, whose last digit is the frame's number.
TEST_F(RichTextTest, FacesPlayTheirFramesInTurn) {
    auto* go = MakeText(300);
    auto* behaviour = go->AddComponent<UMultiImageBehavior>();
    behaviour->Init();
    behaviour->setMsg("hi #123");
    const auto faces = ActiveChildren(go, "ani_");
    ASSERT_EQ(faces.size(), 1u);
    auto* image = faces[0]->GetComponent<Tessel::Image>();
    EXPECT_EQ(image->sprite()->name(), "1230001");
    std::string seen;
    for (int i = 0; i < 40; ++i) {
        Frame();  // the component ticks the faces
        const std::string name = image->sprite()->name();
        // A frame stays up for several ticks, so a digit is noted only when it changes. "12312"
        // then shows both the order and the return from the third frame to the first.
        if (seen.empty() || seen.back() != name.back()) seen.push_back(name.back());
    }
    EXPECT_TRUE(seen.starts_with("12312")) << seen;
}

// There is no time limit in the code: the test passes by coming to an end. Each message repeats
// something that costs a lot if handling it starts a new scan of the rest.
TEST_F(RichTextTest, HostileMessagesEndQuickly) {
    auto* go = MakeText(120);
    auto w = UMultiImageText::Create(go);
    std::string deep, links, word, bytes, opens, colors;
    for (int i = 0; i < 5000; ++i) deep += "#R";
    opens = std::string(40000, '<') + ">";  // each '<' once looked for its '>' to the end
    for (int i = 0; i < 5000; ++i) colors += "<color=#";
    colors += ">";
    for (int i = 0; i < 5000; ++i) links += "#L=#L=\\<a=";
    for (int i = 0; i < 3000; ++i) word += "W";
    // As 131 is odd, multiplying by it modulo 256 reaches all byte values before repeating: 0,
    // 131, 6, 137 and so on. The message therefore holds NUL bytes and sequences that are not
    // valid UTF-8.
    for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<char>((i * 131) & 0xFF));
    std::string invisible = "Hi ";  // wide enough for one line, then nothing but zero-width spaces
    for (int i = 0; i < 3000; ++i) invisible += "W\xE2\x80\x8B\xE2\x80\x8B\xE2\x80\x8B";
    for (const std::string* m : {&deep, &links, &word, &bytes, &invisible, &opens, &colors}) {
        w->setMsg(*m);
        EXPECT_FALSE(w->realShowContent.empty());
        // Each message runs without a limit, with three lines and through calcSize, because
        // wrapping, cutting and measuring are separate ways through the text.
        w->setDefindLineCount(3);
        w->setMsg(*m);
        EXPECT_LE(Lines(w->realShowContent).size(), 3u);
        w->calcSize(*m);
        // Without this the next message would have its first run under the limit of three lines.
        w->resetDefindLineCount();
    }
}

// Drives the widget from Lua and checks the result from C++. The script's widget and clicked are
// globals, so the second Run on the same machine still finds them.
TEST_F(RichTextTest, ScriptsBuildAndClickTheWidget) {
    auto* go = MakeText(300);
    // The script looks the object up by this name, so it has to be set before the first Run.
    go->set_name("ChatLine");
    Tessel::ScriptMachine lua;
    lua.Run(R"(
        local W = Vesk.VeskEngine.UI.UMultiImageText
        W.InitColorValue({["#Y"] = "#ffff00", ["#L"] = "#0000ff", C_S_P = "<color=", C_S_E = ">"})
        W.InitFaceValue({[5] = "heart"})
        local go = Tessel.SceneObject.Find("ChatLine")
        widget = W(go)
        widget.onClickLink = function(data, area) clicked = data .. "@" .. area.name end
        widget:setMsg("#Yhi#n #5#n #L=p1#nme#n")
        assert(widget.lineCount == 1 and widget.preferredWidth > 0)
        local w, h = widget:calcSize("abc")
        assert(w > 0 and h > 0)
        widget:setMsg("#L=p1#nme#n")
    )",
            "=build");
    // The script's last message is just the link, so a single area is left and its number is 0.
    auto areas = ActiveChildren(go, "link_");
    ASSERT_EQ(areas.size(), 1u);
    auto* rt = areas[0]->GetComponent<Tessel::RectTransform>();
    const auto centre = OnScreen(areas[0], {0, 0, 0});
    ASSERT_TRUE(rt->ContainsScreenPoint(centre, nullptr));
    Pointer(Tessel::InputEvent::Kind::PointerDown, centre);
    Pointer(Tessel::InputEvent::Kind::PointerUp, centre);
    // OnDestroy is called while the machine that owns the Lua click callback is still alive.
    lua.Run(R"(
        assert(clicked == "p1@link_p1_0", tostring(clicked))
        widget:OnDestroy()
    )",
            "=click");
    EXPECT_EQ(UMultiImageText::colorKeyValue.at("#Y"), "#ffff00");
    // The script passed the number 5 as the key; the table holds it as the string "5", the form in
    // which it appears in a message.
    EXPECT_EQ(UMultiImageText::imageKeyValue.at("5"), "heart");
}
