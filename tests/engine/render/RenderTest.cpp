/*
 * Draws small scenes into a headless 64 by 64 display and reads single pixels back, covering
 * cameras, materials, shaders, blits, render textures, skinning, trails and visibility messages.
 * The fixture's helpers build a scene from a camera and quads, DrawFrame asks for a picture and
 * runs one frame, and Probe reads the result from the screen. A picture must be asked for before a
 * frame that is to be probed, as a plain RunFrame need not draw. With the usual camera a unit is
 * 6.4 pixels and the world's origin is at pixel (32, 32), which is how the probe positions are
 * worked out.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "engine/device/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"

using namespace Tessel;

namespace {

struct Render : ::testing::Test {
    // The size is fixed here because the pixel positions in the tests depend on it.
    void SetUp() override {
        DisplayOptions options;
        options.width = 64;
        options.height = 64;
        options.headless = true;
        Display::Instance().Configure(options);
        RegisterSceneTypes(TypeRegistry::Instance());
        RegisterRenderTypes(TypeRegistry::Instance());
    }

    static Camera* MakeCamera(Color background) {
        auto* object = SceneObject::Create("Main Camera");
        // Ten units back along -z and looking along +z, so a quad at z = 0 has a depth of 10, and
        // a smaller z is nearer to the camera.
        object->transform()->set_position({0, 0, -10});
        auto* camera = object->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 5;  // 10 units over 64 pixels
        camera->backgroundColor = background;
        return camera;
    }

    /// A square of side `size` at the object's place, in one colour.
    static MeshRenderer* MakeQuad(Vector3 at, float size, Color color) {
        auto* object = SceneObject::Create("Quad");
        object->transform()->set_position(at);
        auto* mesh = Object::New<Mesh>();
        const float h = size / 2;
        mesh->vertices = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        // Two triangles that share the diagonal from corner 0 to corner 2.
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        // Bounds do not follow from setting the vertices alone. They are worked out here so that
        // culling has the quad's true extent.
        mesh->RecalculateBounds();
        object->AddComponent<MeshFilter>()->set_mesh(mesh);
        auto* renderer = object->AddComponent<MeshRenderer>();
        auto* material = Object::New<Material>(Shader::Find("Unlit/Color"));
        material->set_color(color);
        renderer->set_sharedMaterial(material);
        return renderer;
    }

    /// The colour of one pixel of the screen as last drawn, in bytes.
    static std::array<int, 4> Probe(int x, int y) {
        // With no active render texture the read comes from the screen.
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(1, 1);
        t->ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const auto p = t->rawData();
        std::array<int, 4> out{p[0], p[1], p[2], p[3]};
        // Freed at once, since a test may probe many times. The bytes were copied into out before
        // this.
        Object::DestroyImmediate(t);
        return out;
    }

    static void DrawFrame() {
        // The request has to come before the frame that is to answer it.
        RenderPipeline::Instance().RequestPicture();
        FrameLoop::Instance().RunFrame();
    }
};

using Rgba = std::array<int, 4>;

}  // namespace

TEST_F(Render, NothingIsOpenedUntilAPictureIsWanted) {
    MakeCamera(Color::blue());
    // A frame without a request runs the scene but neither opens the display nor counts as drawn,
    // hence the count of 1 below.
    FrameLoop::Instance().RunFrame();
    EXPECT_FALSE(Display::Instance().isOpen());
    DrawFrame();
    ASSERT_TRUE(Display::Instance().isOpen()) << Display::Instance().failure();
    EXPECT_EQ(RenderPipeline::Instance().framesDrawn(), 1);
}

TEST_F(Render, ACameraDrawsMeshesItSeesAndCullsTheRest) {
    // In pixels, the red square covers 16 to 48 and the green one 40 to 56 on both axes, so (44,
    // 44) lies in both and (52, 52) in the green alone.
    Camera* camera = MakeCamera(Color::blue());
    MakeQuad({0, 0, 0}, 5, Color::red());                     // the middle half of the view
    MakeQuad({2.5f, 2.5f, 5}, 2.5f, Color::green());          // behind the red one where they overlap
    // It would turn the whole picture white if the layer mask were ignored.
    auto* hidden = MakeQuad({0, 0, -1}, 10, Color::white());  // in front, but on a layer not drawn
    hidden->sceneObject()->set_layer(5);
    camera->cullingMask = ~(1u << 5);
    auto* away = MakeQuad({100, 0, 0}, 1, Color::white());  // out of view
    DrawFrame();

    const struct {
        int x, y;
        Rgba expected;
    } probes[] = {
        {32, 32, {255, 0, 0, 255}},  // middle
        {2, 2, {0, 0, 255, 255}},    // corner: background
        {52, 52, {0, 255, 0, 255}},  // green beyond the red square
        {44, 44, {255, 0, 0, 255}},  // red in front where they overlap
    };
    for (const auto& p : probes) EXPECT_EQ(Probe(p.x, p.y), p.expected) << p.x << "," << p.y;
    EXPECT_FALSE(away->isVisible());
    // Red and green. The masked quad and the one out of view must not cost a draw call.
    EXPECT_EQ(RenderPipeline::Instance().lastDrawCalls(), 2);
}

TEST_F(Render, ProjectsBothWaysAndCastsRays) {
    Camera* camera = MakeCamera(Color::black());
    const Vector3 screen = camera->WorldToScreenPoint({2.5f, 0, 0});
    // 2.5 units are 16 pixels to the right of the middle at 32. The z of a screen point is the
    // distance from the camera, here 10, not a depth between 0 and 1.
    EXPECT_EQ(screen, Vector3(48, 32, 10));
    const Vector3 world = camera->ScreenToWorldPoint({48, 32, 10});
    EXPECT_NEAR(world.x, 2.5f, 1e-4);
    EXPECT_NEAR(world.z, 0, 1e-4);
    const Ray ray = camera->ScreenPointToRay({48, 32, 0});
    // In an orthographic view the rays are parallel: the pixel shifts the origin and leaves the
    // direction alone.
    EXPECT_EQ(ray.direction, Vector3(0, 0, 1));
    EXPECT_NEAR(ray.origin.x, 2.5f, 1e-4);

    camera->orthographic = false;
    camera->fieldOfView = 90;
    // With a field of view of 90 degrees and a square picture, the view at distance 10 reaches 10
    // units to each side, so this point falls on the right edge.
    const Vector3 edge = camera->WorldToScreenPoint({10, 0, 0});  // 45 degrees off the axis at 10 units
    EXPECT_NEAR(edge.x, 64, 1e-3);
    EXPECT_NEAR(edge.z, 10, 1e-4);
    const Vector3 back = camera->ScreenToWorldPoint({64, 32, 10});
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.z, 0, 1e-3);
}

TEST_F(Render, ImagesBothWaysAndBadOnesFail) {
    auto* t = Object::New<Texture2D>(3, 2);
    // Row 0 is the bottom row. The corners differ, so an image flipped on the way through PNG
    // would show.
    t->SetPixel(0, 0, Color::red());          // bottom left
    t->SetPixel(2, 1, Color(0, 0, 1, 0.5f));  // top right
    const auto png = t->EncodeToPNG();
    auto* back = Object::New<Texture2D>(1, 1);
    ASSERT_TRUE(back->LoadImage(png));
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->GetPixel(0, 0), Color::red());
    // Eight bits cannot hold 0.5 exactly: 128 / 255 is about 0.502, within the tolerance.
    EXPECT_NEAR(back->GetPixel(2, 1).a, 0.5f, 0.003f);

    auto* big = Object::New<Texture2D>(16, 16);
    std::vector<Color> fill(256, Color(0.2f, 0.6f, 1.0f));
    big->SetPixels(fill);
    // JPEG loses detail, so one flat colour is used and compared with a wider tolerance.
    auto* jpeg = Texture2D::FromImage(big->EncodeToJPG(95));
    EXPECT_NEAR(jpeg->GetPixel(8, 8).g, 0.6f, 0.03f);

    Bytes corrupt = png;
    corrupt.resize(corrupt.size() / 2);
    Bytes huge = png;  // the header's width made 100000, with its checksum mended
    // The width is stored high byte first: 00 01 86 A0 is 100000.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
    // A PNG chunk's checksum covers its type and data, here 4 + 13 bytes from offset 12. With it
    // made right, the false width has to be found by other means than the checksum.
    const uLong crc = crc32(0, huge.data() + 12, 17);
    huge[29] = static_cast<std::uint8_t>(crc >> 24), huge[30] = static_cast<std::uint8_t>(crc >> 16);
    huge[31] = static_cast<std::uint8_t>(crc >> 8), huge[32] = static_cast<std::uint8_t>(crc);
    const Bytes cases[] = {corrupt, huge, ToBytes("GIF89a"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}};
    for (const Bytes& bad : cases) {
        // The same bytes go through both ways in: the decoder throws, while LoadImage turns the
        // failure into false and must leave the texture's old picture in place.
        EXPECT_THROW(DecodeImage(bad), DataError);
        EXPECT_FALSE(back->LoadImage(bad));
        EXPECT_EQ(back->width(), 3);  // unchanged
    }
}

TEST_F(Render, AShaderThatDoesNotCompileIsLoggedByNameAndUnsupported) {
    std::vector<std::string> errors;
    Console::Instance().AddListener(
        Console::Listener::FromLambda([&](const std::string& m, const std::string&, LogKind k) {
            if (k == LogKind::Error) errors.push_back(m);
        }));
    Shader* bad = Shader::Add("Test/Broken", "void main() { this is not glsl; }");
    // One broken shader must give one error, not one for each time it is asked about or used.
    EXPECT_FALSE(bad->isSupported());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Test/Broken"), std::string::npos);
    // A failure in one shader must not touch the built-in ones.
    EXPECT_TRUE(Shader::Find("UI/Default")->isSupported());

    // A mesh with the broken shader is simply not drawn.
    MakeCamera(Color::blue());
    MakeQuad({0, 0, 0}, 5, Color::red())->sharedMaterial()->set_shader(bad);
    // The quad would fill the middle with red, so the camera's blue there shows that it was
    // skipped.
    DrawFrame();
    EXPECT_EQ(Probe(32, 32), (Rgba{0, 0, 255, 255}));
}

TEST_F(Render, RenderTexturesBlitsAndImageEffects) {
    Camera* camera = MakeCamera(Color::green());
    auto* target = Object::New<RenderTexture>(16, 16);
    // This camera now draws into the texture and no longer to the screen.
    camera->set_targetTexture(target);
    Camera* screenCamera = SceneObject::Create("Second")->AddComponent<Camera>();
    // Cameras draw in order of depth, so the texture is filled before the effect of this one reads
    // it in the same frame.
    screenCamera->depth = 1;
    screenCamera->backgroundColor = Color::black();
    // The screen camera's picture is replaced by the first camera's texture, turned red by a material.
    auto* tint = Object::New<Material>(Shader::Find("Unlit/Texture"));
    // The material multiplies the texture by this colour: green (0, 1, 0) times red (1, 0, 0) is
    // black. With white it comes through unchanged, as the second picture shows.
    tint->set_color(Color(1, 0, 0, 1));
    screenCamera->onRenderImage.Add(Camera::ImageEffect::FromLambda(
        [&](RenderTexture*, RenderTexture* destination) { Graphics::Blit(target, destination, tint); }));
    DrawFrame();
    EXPECT_EQ(Probe(10, 50), (Rgba{0, 0, 0, 255}));  // green times red
    tint->set_color(Color::white());
    DrawFrame();
    EXPECT_EQ(Probe(10, 50), (Rgba{0, 255, 0, 255}));

    RenderTexture* a = RenderTexture::GetTemporary(8, 8);
    // A released texture is handed out again for a request of the same size. Once it is back in
    // use, the next request must get a different one.
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(8, 8), a);
    EXPECT_NE(RenderTexture::GetTemporary(8, 8), a);
}

TEST_F(Render, ScriptsBuildAndDrawAScene) {
    ScriptMachine lua;
    // Builds the scene wholly from Lua, to show that arrays, colours and components cross over.
    // Reading material gives the renderer a copy of its own, which keeps the texture but is a
    // different object from the shared one.
    lua.Run(R"(
        local camObject = Tessel.SceneObject("Main Camera")
        camObject.transform.position = Tessel.Vector3(0, 0, -10)
        local cam = camObject:AddComponent("Tessel.Camera")
        cam.orthographic = true
        cam.backgroundColor = Tessel.Color(0, 0, 0, 1)
        local mesh = Tessel.Mesh()
        mesh.vertices = { Tessel.Vector3(-5, -5, 0), Tessel.Vector3(5, -5, 0), Tessel.Vector3(0, 5, 0) }
        mesh.triangles = { 0, 1, 2 }
        mesh:RecalculateBounds()
        local o = Tessel.SceneObject("Triangle")
        o:AddComponent("Tessel.MeshFilter").mesh = mesh
        local r = o:AddComponent("Tessel.MeshRenderer")
        local tex = Tessel.Texture2D(2, 2)
        for x = 0, 1 do for y = 0, 1 do tex:SetPixel(x, y, Tessel.Color(1, 1, 0, 1)) end end
        tex:Apply()
        local m = Tessel.Material(Tessel.Shader.Find("Unlit/Texture"))
        m.mainTexture = tex
        r.sharedMaterial = m
        assert(r.material ~= m and r.material.mainTexture == tex)  -- its own copy
        assert(Tessel.Camera.main == cam)
        local p = cam:WorldToScreenPoint(Tessel.Vector3(0, 0, 0))
        assert(p.x == 32 and p.y == 32)
        Tessel.RenderPipeline.RequestPicture()
    )",
            "=test");
    // The script has already asked for the picture, so a plain frame is enough.
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(Probe(32, 20), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(Probe(2, 60), (Rgba{0, 0, 0, 255}));
}

TEST(RenderWithoutDriver, SaysSoInOneLineAndDrawsNothing) {
    // Set before the first picture is asked for, since that is when the display opens. The fixture
    // is not used here, so no headless display is configured.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterRenderTypes(TypeRegistry::Instance());
    std::vector<std::string> errors;
    Console::Instance().AddListener(
        Console::Listener::FromLambda([&](const std::string& m, const std::string&, LogKind k) {
            if (k == LogKind::Error) errors.push_back(m);
        }));
    SceneObject::Create("Main Camera")->AddComponent<Camera>();
    // Three requests against one expected error: the failure must be remembered and not reported
    // again on each frame.
    for (int i = 0; i < 3; ++i) {
        RenderPipeline::Instance().RequestPicture();
        FrameLoop::Instance().RunFrame();
    }
    EXPECT_FALSE(Display::Instance().isOpen());
    EXPECT_EQ(RenderPipeline::Instance().framesDrawn(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("No usable graphics driver")) << errors[0];
    // A single line, so that the message stays whole in a log read line by line.
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);
}

namespace {
// Records visibility messages in the order they arrive, true for visible and false for invisible.
// The tests register its methods by name, which is how the renderer's messages reach them.
struct VisibilityWatcher : Component {
    void OnBecameVisible() { seen.push_back(true); }
    void OnBecameInvisible() { seen.push_back(false); }
    std::vector<bool> seen;
};
}  // namespace

TEST_F(Render, KeywordsGlobalsPassesLinesAndVisibility) {
    DescribeComponent<VisibilityWatcher>(TypeRegistry::Instance(), "Test.VisibilityWatcher")
        .Base<Component>()
        .Method<&VisibilityWatcher::OnBecameVisible>("OnBecameVisible")
        .Method<&VisibilityWatcher::OnBecameInvisible>("OnBecameInvisible");
    // Two passes: the second adds the global tint on top of the first's keyword colour.
    Shader::Add("Test/Tinted", R"(
#ifdef VERTEX
in vec3 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() {
#ifdef RED
    fragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
    fragColor = vec4(0.0, 0.0, 1.0, 1.0);
#endif
}
#endif
//-- pass
#ifdef VERTEX
in vec3 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
uniform vec4 _Tint;
out vec4 fragColor;
void main() { fragColor = _Tint; }
#endif
)");
    // Set for all shaders and not on the material, so the second pass must pick it up from the
    // globals.
    Shader::SetGlobalColor("_Tint", Color(0, 1, 0, 0.5f));
    MakeCamera(Color::black());
    MeshRenderer* quad = MakeQuad({0, 0, 0}, 5, Color::white());
    quad->sharedMaterial()->set_shader(Shader::Find("Test/Tinted"));
    // The marker line in the source splits it into two passes, each with its own vertex and
    // fragment part.
    EXPECT_EQ(quad->sharedMaterial()->passCount(), 2);
    // Selects the red branch of the first pass. Without the keyword the quad would be blue, which
    // the check on the blue channel would catch.
    quad->sharedMaterial()->EnableKeyword("RED");
    auto* watcher = quad->sceneObject()->AddComponent<VisibilityWatcher>();

    auto* lineObject = SceneObject::Create("Line");
    auto* line = lineObject->AddComponent<LineRenderer>();
    // At y = -4 the line lies 4 * 6.4 = 25.6 pixels below the middle, at about pixel 6, clear of
    // the quad.
    line->positions = {{-5, -4, 0}, {5, -4, 0}};
    auto* lineMaterial = Object::New<Material>(Shader::Find("Unlit/Color"));
    line->set_sharedMaterial(lineMaterial);
    DrawFrame();
    const Rgba blended = Probe(32, 32);  // red, then half green over it
    // Half of the red stays and half of the green is added, so both come to about 128. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(blended[0], 128, 1);
    EXPECT_NEAR(blended[1], 128, 1);
    EXPECT_EQ(blended[2], 0);
    EXPECT_EQ(Probe(32, 6), (Rgba{255, 255, 255, 255}));  // the line, 1 unit above the bottom edge
    EXPECT_EQ(watcher->seen, (std::vector<bool>{true}));

    // Fifty units to the side is far out of a view that reaches 5, so the next picture must send
    // the invisible message.
    quad->transform()->set_position({50, 0, 0});
    DrawFrame();
    EXPECT_EQ(watcher->seen, (std::vector<bool>{true, false}));
}

TEST_F(Render, SkinnedMeshesFollowTheirBonesAndTrailsFade) {
    // Makes 30 frames one second, which the trail's timing at the end relies on.
    Clock::Instance().SetFixedStep(true);
    MakeCamera(Color::black());
    auto* hip = SceneObject::Create("Hip")->transform();
    auto* head = SceneObject::Create("Head")->transform();
    auto* body = SceneObject::Create("Body");
    auto* mesh = Object::New<Mesh>();
    mesh->vertices = {{-2, -2, 0}, {2, -2, 0}, {2, 0, 0}, {-2, 0, 0}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    // The lower two vertices hang on bone 0 and the upper two on bone 1, so moving one bone
    // stretches the quad instead of shifting it.
    mesh->boneIndices = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};  // the top edge on the head
    mesh->boneWeights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    // Identity poses, with both bones still at the origin, leave the vertices where the mesh has
    // them.
    mesh->bindposes = {Matrix4x4::identity(), Matrix4x4::identity()};
    auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
    skinned->set_sharedMesh(mesh);
    // The order counts: a bone index in the mesh is a place in this list.
    skinned->bones = {hip, head};
    auto* material = Object::New<Material>(Shader::Find("Unlit/Color"));
    skinned->set_sharedMaterial(material);
    DrawFrame();
    EXPECT_EQ(Probe(32, 38), (Rgba{0, 0, 0, 255}));  // 1 unit above the top edge
    // Bone 1 carries the top edge from y = 0 to y = 2, so the pixel at about y = 0.94 is now
    // covered.
    head->set_position({0, 2, 0});
    DrawFrame();
    EXPECT_EQ(Probe(32, 38), (Rgba{255, 255, 255, 255}));
    // Vertex 2 starts at (2, 0, 0) and follows the head up by 2.
    EXPECT_EQ(skinned->BakeMesh()[2], Vector3(2, 2, 0));
    // Takes the body out of the picture before the trail is drawn.
    Object::DestroyImmediate(body);

    auto* mover = SceneObject::Create("Mover");
    auto* trail = mover->AddComponent<TrailRenderer>();
    trail->time = 1;
    trail->startColor = trail->endColor = Color::white();
    trail->set_sharedMaterial(material);
    // Nine frames, each one unit further along x from -4 to 4, leave nine points. They take 0.3
    // seconds, less than the trail's time of 1, so none has expired when they are counted.
    for (int i = 0; i <= 8; ++i) {
        mover->transform()->set_position({-4.0f + static_cast<float>(i), 1, 0});
        DrawFrame();
    }
    EXPECT_EQ(trail->positionCount(), 9);
    EXPECT_EQ(Probe(16, 38), (Rgba{255, 255, 255, 255}));  // along the path, at x = -2.5
    trail->emitting = false;
    // These frames are not drawn, so the points must age with the clock and not with the pictures.
    for (int i = 0; i < 31; ++i) FrameLoop::Instance().RunFrame();  // more than a second
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(Render, VisibilityIsOneStateForAllCameras) {
    DescribeComponent<VisibilityWatcher>(TypeRegistry::Instance(), "Test.VisibilityWatcher")
        .Base<Component>()
        .Method<&VisibilityWatcher::OnBecameVisible>("OnBecameVisible")
        .Method<&VisibilityWatcher::OnBecameInvisible>("OnBecameInvisible");
    // The two cameras look at places 100 units apart and each sees 5 units to either side, so at
    // first no place is in both views.
    Camera* left = MakeCamera(Color::black());
    Camera* right = MakeCamera(Color::black());
    right->transform()->set_position({100, 0, -10});
    right->depth = 1;
    MeshRenderer* quad = MakeQuad({0, 0, 0}, 2, Color::white());
    auto* watcher = quad->sceneObject()->AddComponent<VisibilityWatcher>();
    Material* material = quad->sharedMaterial();

    // The steps build on each other: each starts from the scene that the one before left behind. A
    // message is expected only when the answer to "does any camera see it" changes.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<bool> messages;  // received in the frame drawn after the change
    } steps[] = {
        {"seen by the left camera", [] {}, {true}},
        {"from one camera's view into the other's",
         [&] {
             // One camera loses the quad and the other gains it in the same frame. Sending
             // messages for each camera by itself would give a false and a true here.
             quad->transform()->set_position({100, 0, 0});
         },
         {}},
        {"in both views",
         [&] {
             // Both cameras see it now, and a second viewer must not send a second message.
             left->transform()->set_position({100, 0, -10});
         },
         {}},
        {"masked out of one", [&] { right->cullingMask = 0; }, {}},
        {"masked out of both", [&] { left->cullingMask = 0; }, {false}},
        {"back in view", [&] { left->cullingMask = ~0u; }, {true}},
        {"disabled", [&] { quad->set_enabled(false); }, {false}},
        {"enabled", [&] { quad->set_enabled(true); }, {true}},
        {"without a material", [&] { quad->set_sharedMaterial(nullptr); }, {false}},
        {"given it back", [&] { quad->set_sharedMaterial(material); }, {true}},
        {"out of every view",
         [&] {
             // At y = 50 as well as x = 50, the quad is far from both cameras, which now stand at
             // x = 100.
             quad->transform()->set_position({50, 50, 0});
         },
         {false}},
        {"still out", [] {}, {}},
    };
    bool visible = false;
    for (const auto& step : steps) {
        // Cleared before the change, so that the comparison covers this step's messages alone.
        watcher->seen.clear();
        step.change();
        DrawFrame();
        EXPECT_EQ(watcher->seen, step.messages) << step.what;
        // The last message gives the state. A step without messages keeps the earlier one, and
        // isVisible must agree in both cases.
        if (!step.messages.empty()) visible = step.messages.back();
        EXPECT_EQ(quad->isVisible(), visible) << step.what;
    }
}

TEST_F(Render, ABlitRunsOnePassOrAll) {
    // Pass 0 paints red; pass 1 lays half green over whatever is there.
    Shader::Add("Test/TwoPasses", R"(
#ifdef VERTEX
in vec3 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
//-- pass
#ifdef VERTEX
in vec3 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 1.0, 0.0, 0.5); }
#endif
)");
    auto* material = Object::New<Material>(Shader::Find("Test/TwoPasses"));
    auto* target = Object::New<RenderTexture>(4, 4);
    ScriptMachine lua;
    // Handed to Lua as globals so that each case can be a single line of script.
    lua.Globals().Set("material", material);
    lua.Globals().Set("target", target);
    // Leaving the pass out means the same as -1, which runs both passes in order. A pass number
    // picks that pass alone, and one past the end draws nothing, so the clear colour stays.
    const struct {
        const char* blit;
        Rgba expected;
    } cases[] = {
        {"Tessel.Graphics.Blit(nil, target, material)", {128, 128, 0, 255}},  // red, then half green
        {"Tessel.Graphics.Blit(nil, target, material, -1)", {128, 128, 0, 255}},
        {"Tessel.Graphics.Blit(nil, target, material, 0)", {255, 0, 0, 255}},
        {"Tessel.Graphics.Blit(nil, target, material, 1)", {0, 128, 0, 255}},  // over the cleared black
        {"Tessel.Graphics.Blit(nil, target, material, 2)", {0, 0, 0, 255}},    // no such pass: nothing
    };
    for (const auto& c : cases) {
        RenderTexture::set_active(target);
        // Pass 1 blends with what is there, so each case has to start from the same black. The
        // clear applies to the target made active just before.
        Gpu::Instance().Clear(true, true, Color::black());
        lua.Run(c.blit, "=test");
        // The target is made active again before reading, so the probe does not depend on what the
        // blit left active.
        RenderTexture::set_active(target);
        auto* probe = Object::New<Texture2D>(1, 1);
        probe->ReadPixels(Rect(1, 1, 1, 1), 0, 0);
        const auto p = probe->rawData();
        const Rgba got{p[0], p[1], p[2], p[3]};
        Object::DestroyImmediate(probe);
        // Red and green may come from half blending and be one step off. Blue is never written
        // with more than 0 and is compared exactly.
        EXPECT_NEAR(got[0], c.expected[0], 1) << c.blit;
        EXPECT_NEAR(got[1], c.expected[1], 1) << c.blit;
        EXPECT_EQ(got[2], c.expected[2]) << c.blit;
    }
}

TEST_F(Render, RenderTextureFormatsKeepWhatTheirBitsHold) {
    // Red 2 and blue 0.01 drawn into each format, then read back through a quarter-strength copy.
    Shader::Add("Test/Bright", R"(
#ifdef VERTEX
in vec3 a_position;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(2.0, 0.0, 0.01, 1.0); }
#endif
)");
    auto* bright = Object::New<Material>(Shader::Find("Test/Bright"));
    auto* quarter = Object::New<Material>(Shader::Find("Unlit/Texture"));
    // The copy goes into eight bits, which end at 1. Scaling red by a quarter first brings a
    // stored 2 down to 0.5, or 128, while a red cut off at 1 gives 0.25, or 64.
    quarter->set_color(Color(0.25f, 1, 1, 1));
    auto* plain = Object::New<RenderTexture>(4, 4, 0, RenderTextureFormat::ARGB32);
    const struct {
        RenderTextureFormat format;
        int red;         // 2 × 0.25 where the format keeps values above 1, else 1 × 0.25
        bool keepsBlue;  // 0.01 is below the step of 5 or 4 bits
    } cases[] = {
        {RenderTextureFormat::ARGB32, 64, true},      {RenderTextureFormat::Default, 64, true},
        {RenderTextureFormat::RGB565, 64, false},     {RenderTextureFormat::ARGB4444, 64, false},
        {RenderTextureFormat::DefaultHDR, 128, true},
    };
    // Blue shows the precision: with 8 bits 0.01 * 255 rounds to 3, with 5 bits 0.01 * 31 rounds
    // to 0, and with 4 bits 0.01 * 15 does too.
    for (const auto& c : cases) {
        const auto name = std::to_string(static_cast<int>(c.format));
        ASSERT_TRUE(RenderTexture::SupportsFormat(c.format)) << name;
        auto* texture = RenderTexture::GetTemporary(4, 4, 0, c.format);
        EXPECT_EQ(texture->format(), c.format);
        Graphics::Blit(nullptr, texture, bright);
        // After this the old picture can no longer be relied on, which is why the blit is repeated
        // before anything reads the texture.
        texture->DiscardContents();  // unwanted now: drawn over whole again below
        Graphics::Blit(nullptr, texture, bright);
        Graphics::Blit(texture, plain, quarter);
        RenderTexture::set_active(plain);
        auto* probe = Object::New<Texture2D>(1, 1);
        probe->ReadPixels(Rect(1, 1, 1, 1), 0, 0);
        const auto p = probe->rawData();
        EXPECT_NEAR(p[0], c.red, 2) << name;
        EXPECT_EQ(p[2] > 0, c.keepsBlue) << name;
        Object::DestroyImmediate(probe);
        // Given back inside the loop, so each temporary is free again before the next format is
        // tried.
        RenderTexture::ReleaseTemporary(texture);
    }
    EXPECT_FALSE(RenderTexture::SupportsFormat(static_cast<RenderTextureFormat>(99)));
    // An unknown format is refused on creation, too, and not replaced by another one.
    EXPECT_THROW(Object::New<RenderTexture>(4, 4, 0, static_cast<RenderTextureFormat>(99)), ArgumentError);

    // A camera that allows it hands its effects a picture that keeps values above 1.
    Camera* camera = MakeCamera(Color::black());
    camera->allowHDR = true;
    std::vector<RenderTextureFormat> given;
    camera->onRenderImage.Add(Camera::ImageEffect::FromLambda([&](RenderTexture* source, RenderTexture* destination) {
        // Noted once per picture, so the list ends up with one entry for each of the two frames
        // below, in order.
        given.push_back(source->format());
        Graphics::Blit(source, destination);
    }));
    DrawFrame();
    // The setting must take effect with the very next picture, without a new camera.
    camera->allowHDR = false;
    DrawFrame();
    EXPECT_EQ(given, (std::vector<RenderTextureFormat>{RenderTextureFormat::DefaultHDR, RenderTextureFormat::Default}));

    ScriptMachine lua;
    lua.Run(R"(
        local t = Tessel.RenderTexture(4, 4, 0, Tessel.RenderTextureFormat.RGB565)
        assert(t.format == Tessel.RenderTextureFormat.RGB565)
        assert(Tessel.RenderTexture.SupportsFormat(Tessel.RenderTextureFormat.DefaultHDR))
        assert(Tessel.Graphics.supportsImageEffects)
        t:DiscardContents()
    )",
            "=test");
}

TEST_F(Render, ACameraLeavesItsDepthForShadersWhenAsked) {
    Shader::Add("Test/ShowDepth", R"(
#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = u_mvp * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
in vec2 v_uv;
uniform sampler2D _CameraDepthTexture;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_CameraDepthTexture, v_uv).r, 0.0, 0.0, 1.0); }
#endif
)");
    Camera* camera = MakeCamera(Color::black());
    // The depth expected below is worked out from this far plane and a near plane of 0.3.
    camera->farClipPlane = 20;
    MakeQuad({0, 0, 0}, 5, Color::white());  // halfway into the view's depth, in the middle
    auto* show = Object::New<Material>(Shader::Find("Test/ShowDepth"));
    // As large as the screen, so a pixel here shows the depth of the same pixel in the camera's
    // picture.
    auto* shown = Object::New<RenderTexture>(64, 64, 0);
    const auto depthAt = [&](int x, int y) {
        // Each call draws the depth texture anew as shades of red and reads one pixel. It shows
        // what the last DrawFrame left, so that has to run first, with the depth mode set.
        Graphics::Blit(nullptr, shown, show);
        RenderTexture::set_active(shown);
        auto* probe = Object::New<Texture2D>(1, 1);
        probe->ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const int red = probe->rawData()[0];
        Object::DestroyImmediate(probe);
        return red;
    };
    camera->depthTextureMode = DepthTextureMode::Depth;
    DrawFrame();
    // Orthographic depth grows evenly from the near plane to the far one: 9.7 / 19.7 is about
    // 0.49, or 126 of 255.
    EXPECT_NEAR(depthAt(32, 32), 255 * (10 - 0.3) / (20 - 0.3), 3) << "the quad's depth";
    // Where no mesh was drawn the depth keeps its cleared value of 1, which reads as 255.
    EXPECT_EQ(depthAt(2, 2), 255) << "nothing drawn: far";
}
