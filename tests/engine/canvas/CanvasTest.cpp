/*
 * Checks canvases from layout to pixels to pointer hits, on the 200 by 100 screen of the fixture.
 * Tests build elements, run a frame so that layout and drawing catch up, then compare single
 * pixels, rebuild and batch counts, or the text that handlers logged. Two small components support
 * the pointer tests: one records the order of events it receives, the other turns hits away.
 * Expected values follow from the rectangles, which are given by centre and size, so changing an
 * element's place means working out its probes again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasFixture.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/canvas/Text.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/Input.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;

namespace {

using namespace VeskTest;

// Writes one word per event into a single string, so a test compares both which events came and in
// what order. Each word ends in a space, which expected strings must include: a plain click reads
// "down up click ".
struct Counter : Component,
                 PointerDownHandler,
                 PointerUpHandler,
                 PointerClickHandler,
                 BeginDragHandler,
                 DragHandler,
                 EndDragHandler {
    void OnPointerDown(PointerEventData&) override { log += "down "; }
    void OnPointerUp(PointerEventData&) override { log += "up "; }
    void OnPointerClick(PointerEventData&) override { log += "click "; }
    void OnBeginDrag(PointerEventData&) override { log += "begin "; }
    // Adds the whole-number horizontal movement since the last event, so a move from 70 to 90 logs
    // "drag20".
    void OnDrag(PointerEventData& e) override { log += "drag" + std::to_string(static_cast<int>(e.delta.x)) + " "; }
    void OnEndDrag(PointerEventData&) override { log += "end "; }
    std::string log;
};

// Rejects whatever point it is asked about, which makes the graphic on its object transparent to
// the pointer while it still draws.
struct Refuse : Component, RaycastFilter {
    bool IsRaycastLocationValid(Vector2, Camera*) override { return false; }
};

}  // namespace

TEST_F(CanvasFixture, TheRootCoversTheScreenAndChildrenFollowTheirAnchors) {
    auto* scaler = canvas->sceneObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {400, 200};
    FrameLoop::Instance().RunFrame();
    auto* root = dynamic_cast<RectTransform*>(canvas->transform());
    ASSERT_NE(root, nullptr);
    // Both axes agree on the scale: 200 / 400 and 100 / 200 are 0.5. The root therefore measures
    // 400 by 200 units, and its rectangle starts at (-200, -100) because the pivot is in the
    // middle.
    EXPECT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(root->rect(), Rect(-200, -100, 400, 200));

    // Stretched over the right half, 10 units in from each edge.
    auto* o = SceneObject::Create("Panel");
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetParent(root, false);
    rt->set_anchorMin({0.5f, 0});
    rt->set_anchorMax({1, 1});
    rt->set_sizeDelta({-20, -20});
    rt->set_anchoredPosition({0, 0});
    // The anchors span half of 400 and the full 200 units, so less 20 the panel is 180 by 180,
    // centred on its pivot. The middle of the right half is 100 units from the root's centre,
    // which at scale 0.5 is 50 pixels: 100 + 50 = 150.
    EXPECT_EQ(rt->rect(), Rect(-90, -90, 180, 180));
    EXPECT_EQ(rt->position(), Vector3(150, 50, 0));  // screen pixels
    Display::Instance().SetSize(400, 100);           // wider: the panel follows
    FrameLoop::Instance().RunFrame();
    // The middle of the right half is three quarters of the width whatever the scale factor is,
    // here 3/4 of 400.
    EXPECT_EQ(rt->position(), Vector3(300, 50, 0));
}

TEST_F(CanvasFixture, ARectangleMovedUnderAnotherKeepsItsAnchorsThereUnlessItsWorldPlaceStays) {
    FrameLoop::Instance().RunFrame();
    auto* root = dynamic_cast<RectTransform*>(canvas->transform());
    ASSERT_NE(root, nullptr);
    const Rect screen = root->rect();
    // Set up detached, as a copy of a screen is, then put under the canvas in local terms: a bar
    // 30 above the bottom edge, and another kept where it was in the world.
    for (const bool stays : {false, true}) {
        auto* o = SceneObject::Create(stays ? "kept" : "anchored");
        auto* rt = o->AddComponent<RectTransform>();
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({1, 0});
        rt->set_sizeDelta({0, 10});
        rt->set_anchoredPosition({0, 30});
        // Taken while the bar has no parent, since only the second pass must keep this place. In
        // the first pass the anchors find a new parent rectangle and the world position may
        // change.
        const Vector3 before = rt->position();
        rt->SetParent(root, stays);
        if (stays) {
            EXPECT_EQ(rt->position(), before);
        } else {
            EXPECT_EQ(rt->anchoredPosition(), Vector2(0, 30));
            // The root's rectangle runs from -50 to 50 in height, so a bar anchored to its bottom
            // edge and raised by 30 has a local y of -20.
            EXPECT_EQ(rt->localPosition(), Vector3(0, screen.yMin() + 30, 0));
        }
    }
}

TEST_F(CanvasFixture, DrawsInOrderBatchesNeighboursAndClips) {
    Make<Image>("Back", {100, 50}, {100, 60}, Color::red());
    Make<Image>("Front", {130, 50}, {40, 40}, Color::green());  // same material and texture: one draw
    // Almost transparent, so the mask's own image does not show in the probed colours.
    auto* masked = Make<Image>("Mask", {30, 50}, {20, 20}, Color(0, 0, 0, 0.002f));
    masked->sceneObject()->AddComponent<RectMask2D>();
    Make<Image>("Clipped", {10, 10}, {20, 20}, Color::blue(), masked->transform());  // mostly outside its mask
    DrawFrame();
    // Back covers x 50 to 150 and Front 110 to 150, so x 70 shows red alone and x 140 shows green
    // on top. The mask covers 20 to 40 by 40 to 60, which holds (30, 50) but not (10, 10).
    const struct {
        int x, y;
        Rgba expected;
    } probes[] = {
        {70, 50, {255, 0, 0, 255}},   // back only
        {140, 50, {0, 255, 0, 255}},  // front over back
        {100, 95, {0, 0, 0, 255}},    // nothing
        {30, 50, {0, 0, 255, 255}},   // the clipped image inside its mask
        {10, 10, {0, 0, 0, 255}},     // and outside it
    };
    for (const auto& p : probes) EXPECT_EQ(Probe(p.x, p.y), p.expected) << p.x << "," << p.y;
    // The clip rectangle splits the draws: the blue image cannot join the batch of its unclipped
    // neighbours although it uses the same kind of graphic.
    EXPECT_EQ(canvas->lastBatchCount(), 2);  // red and green together, then the clipped blue
}

TEST_F(CanvasFixture, AMaskShowsWhatIsBelowItOnlyInItsGraphicsShape) {
    // The mask's picture is opaque on its left half only.
    auto* half = Object::New<Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) half->SetPixel(x, y, x < 4 ? Color::white() : Color(1, 1, 1, 0));
    // Point filtering keeps the step between opaque and clear columns sharp; blending between
    // texels would soften the edge that the probes rely on.
    half->set_filterMode(FilterMode::Point);
    half->Apply();
    // The shape covers x 60 to 140 and y 30 to 70. Only the left four of the eight texture columns
    // are opaque, so the part that lets children show ends at x 100.
    auto* shape = Make<Image>("Shape", {100, 50}, {80, 40}, Color::white());
    shape->set_sprite(Sprite::Create(half, Rect(0, 0, 8, 8), {0.5f, 0.5f}));
    auto* mask = shape->sceneObject()->AddComponent<Mask>();
    mask->showMaskGraphic = false;
    // Larger than the mask on each side, from 40 to 160 by 10 to 90, so the visible outline comes
    // from the mask and not from this image's own edges.
    auto* inside = Make<Image>("Inside", {40, 20}, {120, 80}, Color::green(), shape->transform());
    // A second mask within the first: a plain rectangle, on the mask's left edge.
    auto* inner = Make<Image>("Inner", {10, 20}, {20, 40}, Color::red(), shape->transform());
    inner->sceneObject()->AddComponent<Mask>();
    // Spans x 40 to 100 and y 20 to 80, while its mask spans only 60 to 80 by 30 to 70. Blue thus
    // appears just where both masks allow it.
    Make<Image>("Deeper", {10, 20}, {60, 60}, Color::blue(), inner->transform());
    Make<Image>("After", {180, 50}, {30, 30}, Color::white());  // a sibling: not masked
    DrawFrame();
    const struct {
        int x, y;
        Rgba expected;
    } probes[] = {
        {80, 50, {0, 255, 0, 255}},  // the opaque half of the mask's shape
        {125, 50, {0, 0, 0, 255}},   // its transparent half hides what is below
        {100, 80, {0, 0, 0, 255}},   // outside the mask's rectangle
        {62, 50, {0, 0, 255, 255}},  // inside both masks
        {55, 50, {0, 0, 0, 255}},    // inside the inner one, outside the outer
        {180, 50, {255, 255, 255, 255}},
    };
    for (const auto& p : probes) EXPECT_EQ(Probe(p.x, p.y), p.expected) << p.x << "," << p.y;

    // Hits below a mask count only inside its rectangle.
    auto hits = [](float x, float y) {
        std::vector<std::string> names;
        for (const auto& h : EventSystem::current()->RaycastAll({x, y})) names.push_back(h.sceneObject->name());
        return names;
    };
    // Results come frontmost first. Shape is found although its graphic is hidden at this point.
    // Inner ends at x 80 and that edge counts as outside, so Inner drops out, and so does Deeper,
    // which reaches x 100 but lies below Inner's mask.
    EXPECT_EQ(hits(80, 50), (std::vector<std::string>{"Inside", "Shape"}));
    EXPECT_EQ(hits(100, 80), std::vector<std::string>{});

    // Shown, the mask's graphic draws under what it masks; switched off, nothing is masked.
    mask->showMaskGraphic = true;
    inside->set_color(Color(0, 1, 0, 0.5f));
    DrawFrame();
    // Half green over the mask's white leaves 127 in red and blue and keeps green at 255.
    EXPECT_EQ(Probe(80, 50), (Rgba{127, 255, 127, 255}));
    mask->set_enabled(false);
    DrawFrame();
    // With the mask off, the part of Inside above y 70 shows as well: half green over black gives
    // 128.
    EXPECT_EQ(Probe(100, 80), (Rgba{0, 128, 0, 255}));
}

TEST_F(CanvasFixture, ACameraCanvasFillsTheViewAtItsDistanceAndTakesRays) {
    auto* eye = SceneObject::Create("Main Camera");
    eye->transform()->set_position({0, 0, -10});
    auto* camera = eye->AddComponent<Camera>();
    camera->backgroundColor = Color::black();
    // The camera stands at z -10 and the canvas hangs 10 in front of it, which puts the canvas at
    // the world origin.
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->set_worldCamera(camera);
    canvas->planeDistance = 10;
    auto* corner = Make<Image>("Corner", {20, 20}, {40, 40}, Color::green());  // the lower left
    auto* counter = corner->sceneObject()->AddComponent<Counter>();
    DrawFrame();
    auto* rt = dynamic_cast<RectTransform*>(canvas->transform());
    EXPECT_EQ(rt->position(), Vector3(0, 0, 0));
    EXPECT_EQ(rt->sizeDelta(), Vector2(200, 100));
    // The view is about 11.55 high at that distance and has to hold 100 units, so one unit is
    // scaled to about 0.1155 in the world. The size in units stays that of the screen.
    const float height = 2 * 10 * std::tan(30 * Mathf::Deg2Rad);  // 60 degrees of view at 10
    EXPECT_NEAR(rt->localScale().x, height / 100, 1e-5f);
    EXPECT_EQ(Probe(20, 20), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Probe(100, 50), (Rgba{0, 0, 0, 255}));

    Press(InputEvent::Kind::PointerDown, 25, 25);
    Press(InputEvent::Kind::PointerUp, 25, 25);
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    // The image covers 0 to 40 on both axes. The second press, at (100, 50), misses it and must
    // leave nothing in the log.
    EXPECT_EQ(counter->log, "down up click ");

    // Turned and moved, the camera takes the canvas along.
    eye->transform()->set_eulerAngles({0, 90, 0});
    DrawFrame();
    // A quarter turn about y makes the camera look along +x, so 10 in front of (0, 0, -10) is (10,
    // 0, -10).
    EXPECT_EQ(rt->position(), Vector3(10, 0, -10));
    EXPECT_EQ(Probe(20, 20), (Rgba{0, 255, 0, 255}));

    // Something the camera draws nearer than the canvas hides it.
    auto* wall = SceneObject::Create("Wall");
    // Halfway between camera and canvas, and turned like the camera so that it faces it. At
    // distance 5 the pixel (20, 20) looks at a point about 4.6 to the side and 1.7 down, inside
    // the quad's reach of 5 each way.
    wall->transform()->set_position({5, 0, -10});
    wall->transform()->set_eulerAngles({0, 90, 0});
    auto* mesh = Object::New<Mesh>();
    mesh->vertices = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    mesh->RecalculateBounds();
    wall->AddComponent<MeshFilter>()->set_mesh(mesh);
    auto* material = Object::New<Material>(Shader::Find("Unlit/Color"));
    material->set_color(Color::red());
    wall->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
    DrawFrame();
    EXPECT_EQ(Probe(20, 20), (Rgba{255, 0, 0, 255}));

    // Without its camera the canvas is an overlay again.
    Object::DestroyImmediate(wall);
    canvas->set_worldCamera(nullptr);
    DrawFrame();
    // The render mode still asks for a camera here; having none is enough to make the canvas an
    // overlay, whose centre lies at the middle pixel of the screen.
    EXPECT_EQ(rt->position(), Vector3(100, 50, 0));
    EXPECT_EQ(Probe(20, 20), (Rgba{0, 255, 0, 255}));
}

TEST_F(CanvasFixture, NothingIsRebuiltWhenNothingChanged) {
    auto* a = Make<Image>("A", {50, 50}, {10, 10}, Color::white());
    Make<Image>("B", {60, 50}, {10, 10}, Color::white());
    DrawFrame();
    // The counter is shared by the graphics, so the test compares it with a value taken after the
    // first frame, when both images have been built. That B stays as it was shows in the count
    // rising by one, not two, when only A changes.
    const auto before = Graphic::rebuildCount();
    DrawFrame();
    EXPECT_EQ(Graphic::rebuildCount(), before);
    a->set_color(Color::red());
    DrawFrame();
    EXPECT_EQ(Graphic::rebuildCount(), before + 1);
    EXPECT_EQ(Probe(50, 50), (Rgba{255, 0, 0, 255}));
    a->rectTransform()->set_anchoredPosition({150, 50});  // moving keeps the triangles, only placed again
    DrawFrame();
    EXPECT_EQ(Graphic::rebuildCount(), before + 1);
    EXPECT_EQ(Probe(150, 50), (Rgba{255, 0, 0, 255}));
    a->rectTransform()->set_sizeDelta({40, 10});  // resizing builds them again, to the new size
    DrawFrame();
    EXPECT_EQ(Graphic::rebuildCount(), before + 2);
    // Centred at 150, the image reached from 145 to 155 before and reaches from 130 to 170 now, so
    // pixel 168 is red only if the triangles were built again.
    EXPECT_EQ(Probe(168, 50), (Rgba{255, 0, 0, 255}));
}

TEST_F(CanvasFixture, PointerEventsReachTheFrontmostHandler) {
    auto* back = Make<Image>("Back", {100, 50}, {100, 60}, Color::white());
    auto* backCounter = back->sceneObject()->AddComponent<Counter>();
    auto* front = Make<Image>("Front", {130, 50}, {40, 40}, Color::white());
    auto* child = Make<Image>("Label", {10, 10}, {10, 10}, Color::white(), front->transform());
    auto* frontCounter = front->sceneObject()->AddComponent<Counter>();
    FrameLoop::Instance().RunFrame();  // events use the layout of the frame before

    Press(InputEvent::Kind::PointerDown, 125, 45);  // on the child: bubbles to its parent
    Press(InputEvent::Kind::PointerUp, 125, 45);
    EXPECT_EQ(frontCounter->log, "down up click ");
    EXPECT_EQ(backCounter->log, "");
    (void)child;

    frontCounter->log.clear();
    Press(InputEvent::Kind::PointerDown, 70, 50);  // on the back
    Press(InputEvent::Kind::PointerMove, 90, 50);
    Press(InputEvent::Kind::PointerMove, 95, 50);
    Press(InputEvent::Kind::PointerUp, 95, 50);
    // The first move begins the drag and reports its 20 pixels in the same frame; the second
    // reports only the 5 since then. The release sends "up" before "end", and no "click" follows
    // even though the pointer is still over the image it was pressed on.
    EXPECT_EQ(backCounter->log, "down begin drag20 drag5 up end ");  // a drag is no click

    backCounter->log.clear();
    front->sceneObject()->AddComponent<Refuse>();  // a filter lets hits pass to what lies behind
    // At (140, 50) Front lies over Back, so without the filter Front would take this press.
    Press(InputEvent::Kind::PointerDown, 140, 50);
    Press(InputEvent::Kind::PointerUp, 140, 50);
    EXPECT_EQ(frontCounter->log, "");
    EXPECT_EQ(backCounter->log, "down up click ");
}

TEST_F(CanvasFixture, AButtonClicksAndTintsFromScripts) {
    ScriptMachine lua;
    // The machine keeps its globals between runs, which lets the later chunks read clicks and
    // button. The script sets no anchors or position, and the button sits in the middle of the
    // canvas, covering 60 to 140 by 30 to 70.
    lua.Run(R"(
        local o = Tessel.SceneObject("OK")
        local rt = o:AddComponent("Tessel.RectTransform")
        rt:SetParent(Tessel.SceneObject.Find("Canvas").transform, false)
        rt.sizeDelta = Tessel.Vector2(80, 40)
        local img = o:AddComponent("Tessel.Image")
        img.color = Tessel.Color(0, 0, 1, 1)
        local b = o:AddComponent("Tessel.Button")
        b.normalColor = Tessel.Color(0, 0, 1, 1)
        b.pressedColor = Tessel.Color(1, 0, 0, 1)
        clicks = 0
        b.onClick:AddListener(function() clicks = clicks + 1 end)
        button = b
    )",
            "=test");
    DrawFrame();
    EXPECT_EQ(Probe(100, 50), (Rgba{0, 0, 255, 255}));
    Press(InputEvent::Kind::PointerDown, 100, 50);
    // The press above only runs a frame; this one asks for a new picture, in which the pressed
    // tint can be read.
    DrawFrame();
    EXPECT_EQ(Probe(100, 50), (Rgba{255, 0, 0, 255}));  // pressed
    Press(InputEvent::Kind::PointerUp, 100, 50);
    Press(InputEvent::Kind::PointerDown, 5, 5);  // outside
    Press(InputEvent::Kind::PointerUp, 5, 5);
    lua.Run(R"(
        assert(clicks == 1, clicks)
        button.interactable = false
    )",
            "=test");
    // Same place and same events as the click that counted, so only the interactable flag can keep
    // the count at 1.
    Press(InputEvent::Kind::PointerDown, 100, 50);
    Press(InputEvent::Kind::PointerUp, 100, 50);
    lua.Run("assert(clicks == 1)", "=test");
}

TEST_F(CanvasFixture, AScreenCopiesWholeWithItsOwnListeners) {
    auto* panel = Make<Image>("Panel", {0, 0}, {-20, -20}, Color::red());
    auto* prt = panel->rectTransform();
    // Make anchors an element to a corner, where a size of -20 would have no extent. Spread over
    // the left half, the same size means 100 - 20 = 80 wide and 80 high, from 10 to 90 on both
    // axes.
    prt->set_anchorMin({0, 0});
    prt->set_anchorMax({0.5f, 1});  // the left half, 10 in from each edge
    auto* label = Make<Text>("Label", {50, 50}, {80, 30}, Color::white(), prt);
    label->set_text("原");
    label->set_fontSize(20);
    auto* button = panel->sceneObject()->AddComponent<Button>();
    int originalClicks = 0;
    button->onClick->AddListener(Delegate<void()>::FromLambda([&] { ++originalClicks; }));
    FrameLoop::Instance().RunFrame();

    SceneObject* copy = SceneObject::Instantiate(canvas->sceneObject());
    // Original and copy lie in the same place. Switching the original off leaves the copy as the
    // only source of the pixels and clicks checked below.
    canvas->sceneObject()->SetActive(false);
    auto* copyPanel = copy->transform()->Find("Panel");
    ASSERT_NE(copyPanel, nullptr);
    auto* crt = dynamic_cast<RectTransform*>(copyPanel);
    ASSERT_NE(crt, nullptr);
    EXPECT_EQ(crt->anchorMax(), Vector2(0.5f, 1));
    EXPECT_EQ(crt->sizeDelta(), Vector2(-20, -20));
    EXPECT_EQ(crt->sceneObject()->GetComponent<Image>()->color(), Color::red());
    auto* copyLabel = copyPanel->Find("Label")->sceneObject()->GetComponent<Text>();
    EXPECT_EQ(copyLabel->text(), "原");
    EXPECT_EQ(copyLabel->fontSize(), 20);
    int copyClicks = 0;
    crt->sceneObject()->GetComponent<Button>()->onClick->AddListener(
        Delegate<void()>::FromLambda([&] { ++copyClicks; }));

    // Also lays out the copy before the pointer events, which need the layout of an earlier frame.
    DrawFrame();
    EXPECT_EQ(Probe(30, 50), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Probe(150, 50), (Rgba{0, 0, 0, 255}));
    // The label reaches from y 45 to 75, so y 80 is on the panel alone. The original's listener
    // would raise originalClicks if copying had carried it over, so the zero shows that listeners
    // added in code stay with their own button.
    Press(InputEvent::Kind::PointerDown, 30, 80);
    Press(InputEvent::Kind::PointerUp, 30, 80);
    EXPECT_EQ(copyClicks, 1);
    EXPECT_EQ(originalClicks, 0);
}

TEST_F(CanvasFixture, WhatIsDrawnOnTopTakesTheHit) {
    // Two canvases with an image each over the same spot: the one that shows must take the click.
    Make<Image>("Filler", {10, 10}, {4, 4}, Color::white());  // puts the red one deeper in its canvas
    auto* red = Make<Image>("Red", {100, 50}, {40, 40}, Color::red())->sceneObject()->AddComponent<Counter>();
    auto* second = SceneObject::Create("Second");
    auto* other = second->AddComponent<Canvas>();
    second->AddComponent<GraphicRaycaster>();
    auto* green = Make<Image>("Green", {100, 50}, {40, 40}, Color::green(), other->transform())
                      ->sceneObject()
                      ->AddComponent<Counter>();
    // Draws, clicks the shared spot and returns "colour/receiver". Drawing first brings a changed
    // sorting order into effect, and clearing the logs keeps earlier rounds out. A question mark
    // stands for an unexpected colour or for a log that is not exactly one click, so it fails the
    // comparison.
    const auto shownAndHit = [&] {
        DrawFrame();
        red->log.clear();
        green->log.clear();
        Press(InputEvent::Kind::PointerDown, 100, 50);
        Press(InputEvent::Kind::PointerUp, 100, 50);
        const Rgba p = Probe(100, 50);
        const std::string shown = p == Rgba{255, 0, 0, 255} ? "red" : p == Rgba{0, 255, 0, 255} ? "green" : "?";
        const std::string hit = red->log == "down up click " ? "red" : green->log == "down up click " ? "green" : "?";
        return shown + "/" + hit;
    };

    EXPECT_EQ(shownAndHit(), "green/green") << "equal sorting: the canvas drawn later lies on top";
    canvas->sortingOrder = 5;
    EXPECT_EQ(shownAndHit(), "red/red");
    // The layer is compared before the order within it: Second keeps its own lower order, yet its
    // layer value of 1 beats the default layer, where the red canvas has order 5.
    other->sortingLayerName = "TopLayer";
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("TopLayer"), 1);
    EXPECT_EQ(shownAndHit(), "green/green") << "the top layer lies over any order on the default one";
    other->sortingLayerName = "Default";
    EXPECT_EQ(shownAndHit(), "red/red");

    // A camera canvas lies under every overlay, whatever its order.
    auto* eye = SceneObject::Create("Main Camera");
    eye->transform()->set_position({0, 0, -10});
    auto* camera = eye->AddComponent<Camera>();
    camera->backgroundColor = Color::black();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->set_worldCamera(camera);
    canvas->planeDistance = 10;
    // The red canvas still has order 5 from above, so this result comes from the render mode and
    // not from the order.
    EXPECT_EQ(shownAndHit(), "green/green");
    // With the overlay switched off neither its picture nor its hits remain, and the red canvas
    // behind it shows and answers through its camera.
    other->set_enabled(false);
    EXPECT_EQ(shownAndHit(), "red/red");
}

TEST_F(CanvasFixture, ScreenPointsFallInRectanglesAndMapToTheirLocalPoints) {
    auto* box = Make<Image>("Box", {100, 50}, {40, 40}, Color::white());
    auto* eye = SceneObject::Create("Main Camera");
    eye->transform()->set_position({0, 0, -10});
    auto* camera = eye->AddComponent<Camera>();
    auto* away = SceneObject::Create("Away");
    away->transform()->set_position({0, 0, -10});
    away->transform()->set_eulerAngles({0, 180, 0});
    auto* backwards = away->AddComponent<Camera>();
    // Switched off so that it draws nothing; it serves only to turn screen points into rays, which
    // from here point away from the canvas.
    backwards->set_enabled(false);
    ScriptMachine lua;
    lua.Globals().Set("box", box->rectTransform());
    lua.Globals().Set("canvas", canvas);
    lua.Globals().Set("camera", camera);
    lua.Globals().Set("backwards", backwards);
    FrameLoop::Instance().RunFrame();
    // The box covers 80 to 120 by 30 to 70 with its pivot at (100, 50), so (110, 60) maps to (10,
    // 10). The point (81, 31) is just inside the lower left corner and (125, 50) is past the right
    // edge. The function is global so that the next chunk can run it with a camera, where the same
    // numbers must hold although the canvas is scaled in the world.
    lua.Run(R"(
        function check(eye)
            local p = box:ScreenPointToLocalPoint(Tessel.Vector2(110, 60), eye)
            assert(math.abs(p.x - 10) < 1e-3 and math.abs(p.y - 10) < 1e-3, tostring(p))
            assert(box:ContainsScreenPoint(Tessel.Vector2(110, 60), eye))
            assert(box:ContainsScreenPoint(Tessel.Vector2(81, 31), eye))
            assert(not box:ContainsScreenPoint(Tessel.Vector2(125, 50), eye))
        end
        check(nil)  -- an overlay: the screen's own pixels
        canvas.renderMode = Tessel.RenderMode.ScreenSpaceCamera
        canvas.worldCamera = camera
        canvas.planeDistance = 10
    )",
            "=test");
    FrameLoop::Instance().RunFrame();  // placed in front of the camera
    lua.Run(R"(
        check(camera)
        assert(box:ScreenPointToLocalPoint(Tessel.Vector2(110, 60), backwards) == nil)  -- behind it
        assert(not box:ContainsScreenPoint(Tessel.Vector2(110, 60), backwards))
    )",
            "=test");
}

TEST_F(CanvasFixture, EveryCanvasTakesPointersThroughARayCasterOfItsOwn) {
    // A canvas that a script makes, with nothing but the canvas, on a camera like the game's.
    auto* eye = SceneObject::Create("UICamera");
    auto* camera = eye->AddComponent<Camera>();
    camera->orthographic = true;
    auto* made = SceneObject::Create("Made");
    auto* other = made->AddComponent<Canvas>();
    other->renderMode = RenderMode::ScreenSpaceCamera;
    other->set_worldCamera(camera);
    // Only a Canvas was added to this object, so the ray caster must have come with it, and
    // exactly once.
    ASSERT_EQ(made->GetComponents<GraphicRaycaster>().size(), 1u);
    auto* button = Make<Image>("Button", {60, 50}, {40, 40}, Color::white(), other->transform());
    auto* counter = button->sceneObject()->AddComponent<Counter>();
    // A canvas nested in it without sorting of its own is found once, through its root.
    auto* nested = Make<Image>("Nested", {140, 50}, {40, 40}, Color::white(), other->transform());
    nested->sceneObject()->AddComponent<Canvas>();
    Make<Image>("Inner", {20, 20}, {20, 20}, Color::white(), nested->transform());
    DrawFrame();
    Press(InputEvent::Kind::PointerDown, 60, 50);
    Press(InputEvent::Kind::PointerUp, 60, 50);
    EXPECT_EQ(counter->log, "down up click ");
    std::vector<std::string> names;
    for (const auto& h : EventSystem::current()->RaycastAll({140, 50})) names.push_back(h.sceneObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Inner", "Nested"}));

    // A copy keeps its one ray caster; one switched off lets the pointer through.
    auto* lone = SceneObject::Create("Lone");
    lone->AddComponent<Canvas>();
    auto* copy = SceneObject::Instantiate(lone);
    EXPECT_EQ(copy->GetComponents<GraphicRaycaster>().size(), 1u);
    // Destroyed at once, before the pointer is used again, so that neither extra canvas takes part
    // in the hits below.
    Object::DestroyImmediate(copy);
    Object::DestroyImmediate(lone);
    // This is the ray caster of the root canvas. Turning it off also silences the nested canvas,
    // which is reached through its root, so the point at (140, 50) finds nothing either.
    made->GetComponent<GraphicRaycaster>()->set_enabled(false);
    counter->log.clear();
    Press(InputEvent::Kind::PointerDown, 60, 50);
    Press(InputEvent::Kind::PointerUp, 60, 50);
    EXPECT_EQ(counter->log, "");
    EXPECT_TRUE(EventSystem::current()->RaycastAll({140, 50}).empty());
}
