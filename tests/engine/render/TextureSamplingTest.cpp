#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleData.h"
#include "engine/assets/Template.h"
#include "engine/device/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Transform.h"
#include "pack/BundleWriter.h"
#include "support/WalkerModel.h"

using namespace Tessel;
using Json = nlohmann::json;

namespace {

/// A glTF model of squares that face the camera, each with its own material, texture and sampler,
/// as a modelling tool writes one. Squares are placed and textured in screen terms: x to the right
/// (glTF's -x), u growing to the right and v downwards, as glTF's rows run from the image's top.
struct Squares {
    Json gltf = {{"asset", {{"version", "2.0"}}}, {"scene", 0}, {"scenes", {{{"nodes", Json::array()}}}}};
    std::vector<std::uint8_t> bin;

    int AddImage(const DecodedImage& image) {
        const auto png = EncodePng(image);
        gltf["images"].push_back({{"mimeType", "image/png"}, {"bufferView", View(png)}});
        return static_cast<int>(gltf["images"].size()) - 1;
    }
    int AddSampler(Json sampler) {
        gltf["samplers"].push_back(std::move(sampler));
        return static_cast<int>(gltf["samplers"].size()) - 1;
    }
    /// A square of `side` centred on (x, y), showing u0..u1 across and v0..v1 down.
    void AddSquare(float x, float y, float side, float u0, float u1, float v0, float v1, int image, int sampler) {
        Json texture = {{"source", image}};
        if (sampler >= 0) texture["sampler"] = sampler;
        gltf["textures"].push_back(texture);
        const int n = static_cast<int>(gltf["materials"].size());
        gltf["materials"].push_back(
            {{"name", "square" + std::to_string(n)},
             {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", gltf["textures"].size() - 1}}}}}});
        const float h = side / 2, gx = -x;  // glTF's x is the mirror of ours
        // Corners from glTF's lower left, counter-clockwise seen from its +z.
        const std::vector<float> positions = {gx - h, y - h, 0, gx + h, y - h, 0, gx + h, y + h, 0, gx - h, y + h, 0};
        const std::vector<float> uv = {u1, v1, u0, v1, u0, v0, u1, v0};
        const int p = Accessor(positions, "VEC3", 4), t = Accessor(uv, "VEC2", 4);
        const std::vector<std::uint8_t> indices = {0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0};
        gltf["accessors"].push_back(
            {{"bufferView", View(indices)}, {"componentType", 5123}, {"type", "SCALAR"}, {"count", 6}});
        const int i = static_cast<int>(gltf["accessors"].size()) - 1;
        const Json primitive = {{"attributes", {{"POSITION", p}, {"TEXCOORD_0", t}}}, {"indices", i}, {"material", n}};
        gltf["meshes"].push_back({{"primitives", Json::array({primitive})}});
        gltf["nodes"].push_back({{"name", "square" + std::to_string(n)}, {"mesh", gltf["meshes"].size() - 1}});
        gltf["scenes"][0]["nodes"].push_back(gltf["nodes"].size() - 1);
    }

    Bundle* Load(std::vector<VeskPack::SourceFile> files = {}) const {
        Json doc = gltf;
        doc["buffers"] = {{{"byteLength", bin.size()},
                           {"uri", "data:application/octet-stream;base64," + VeskTest::WalkerModel::Base64(bin)}}};
        files.push_back({"Squares.gltf", ToBytes(doc.dump())});
        return Bundle::LoadFromMemory(VeskPack::PackBundle("squares.ab", std::move(files)).bytes);
    }

private:
    int View(const std::vector<std::uint8_t>& bytes) {
        while (bin.size() % 4) bin.push_back(0);
        gltf["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}});
        bin.insert(bin.end(), bytes.begin(), bytes.end());
        return static_cast<int>(gltf["bufferViews"].size()) - 1;
    }
    int Accessor(const std::vector<float>& values, const char* type, int count) {
        std::vector<std::uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.data(), bytes.size());
        gltf["accessors"].push_back(
            {{"bufferView", View(bytes)}, {"componentType", 5126}, {"type", type}, {"count", count}});
        return static_cast<int>(gltf["accessors"].size()) - 1;
    }
};

using Rgba = std::array<int, 4>;

DecodedImage Image(int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
    DecodedImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c : pixel(x, y)) image.rgba.push_back(static_cast<std::uint8_t>(c));
    return image;
}

struct TextureSampling : ::testing::Test {
    void SetUp() override {
        DisplayOptions options;
        options.width = options.height = 64;
        options.headless = true;
        Display::Instance().Configure(options);
        RegisterSceneTypes(TypeRegistry::Instance());
        RegisterRenderTypes(TypeRegistry::Instance());
        Console::Instance().AddListener(
            Console::Listener::FromLambda([](const std::string& m, const std::string&, LogKind k) {
                if (k == LogKind::Error) ADD_FAILURE() << m;
            }));
        // 10 units over 64 pixels, centred on the origin.
        auto* camera = SceneObject::Create("Main Camera")->AddComponent<Camera>();
        camera->transform()->set_position({0, 0, -10});
        camera->orthographic = true;
        camera->orthographicSize = 5;
        camera->backgroundColor = Color::black();
    }

    static void Draw(Bundle* bundle) {
        ASSERT_NE(bundle, nullptr);
        auto* model = bundle->LoadAsset<Template>("Squares");
        ASSERT_NE(model, nullptr);
        model->Instantiate();
        RenderPipeline::Instance().RequestPicture();
        FrameLoop::Instance().RunFrame();
    }

    /// The colour of one pixel of the screen, from its lower left.
    static Rgba Probe(int x, int y) {
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(1, 1);
        t->ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const auto p = t->rawData();
        Rgba out{p[0], p[1], p[2], p[3]};
        Object::DestroyImmediate(t);
        return out;
    }
};

constexpr int Nearest = 9728, Linear = 9729, Repeat = 10497, Mirrored = 33648, Clamped = 33071;

}  // namespace

TEST_F(TextureSampling, AModelsTexturesRepeatMirrorOrClampEachWayAsTheirSamplersSay) {
    Squares model;
    // Red, green over blue, white.
    const Rgba colours[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 255, 255}}};
    const int image = model.AddImage(Image(2, 2, [&](int x, int y) { return colours[y][x]; }));
    enum Mode { R, M, C, Unset };
    const struct {
        float x, y;
        Mode u, v;
        int mag;
    } squares[] = {
        {-2.5f, 2.5f, R, M, Nearest},
        {2.5f, 2.5f, M, C, Nearest},
        {-2.5f, -2.5f, C, R, Nearest},
        {2.5f, -2.5f, Unset, Unset, 0},  // no sampler: repeated both ways, and filtered
    };
    const int glModes[] = {Repeat, Mirrored, Clamped};
    for (const auto& s : squares) {
        const int sampler =
            s.u == Unset
                ? -1
                : model.AddSampler(
                      {{"wrapS", glModes[s.u]}, {"wrapT", glModes[s.v]}, {"magFilter", s.mag}, {"minFilter", Nearest}});
        model.AddSquare(s.x, s.y, 5, -1, 2, -1, 2, image, sampler);  // three times over each way
    }
    const auto plain = EncodePng(Image(1, 1, [](int, int) { return Rgba{9, 9, 9, 255}; }));
    Bundle* bundle = model.Load({{"plain.png", Bytes(plain.begin(), plain.end())}});
    Draw(bundle);

    // Each square shows six texels across and six down, from u and v -1 to 2; the texel column at
    // the centre of each sixth (u = -0.75, -0.25, ... 1.75), and the row likewise.
    const int texel[3][6] = {{0, 1, 0, 1, 0, 1}, {1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 1}};
    for (const auto& s : squares) {
        const int left = static_cast<int>(32 + 6.4f * s.x) - 16, top = static_cast<int>(32 + 6.4f * s.y) + 16;
        const Mode u = s.u == Unset ? R : s.u, v = s.v == Unset ? R : s.v;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const int px = left + static_cast<int>((i + 0.5f) * 32 / 6);
                const int py = top - 1 - static_cast<int>((j + 0.5f) * 32 / 6);
                const Rgba want = colours[texel[v][j]][texel[u][i]];
                const Rgba got = Probe(px, py);
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(got[c], want[c], s.mag == Nearest ? 0 : 60)
                        << "square at " << s.x << "," << s.y << " texel " << i << "," << j;
            }
    }
    // Just past the line between a red and a green texel, a linear filter blends the two; nearest
    // does not.
    const Rgba between = Probe(32 + 5, 18), sharp = Probe(5, 50);
    EXPECT_NEAR(between[0], 128, 24);
    EXPECT_NEAR(between[1], 128, 24);
    EXPECT_EQ(sharp, (Rgba{0, 255, 0, 255}));

    // The manifest says it in our names; an image nothing samples has no sampler, and is drawn as
    // images always were.
    auto data = BundleData::Read(
        VeskPack::PackBundle("squares.ab", {{"plain.png", Bytes(plain.begin(), plain.end())}}).bytes, "squares.ab");
    EXPECT_TRUE(data->assets()[0].sampler.IsNull());
    auto* still = bundle->LoadAsset<Texture2D>("plain");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_EQ(still->wrapModeV(), TextureWrapMode::Clamp);
    EXPECT_EQ(still->filterMode(), FilterMode::Bilinear);
    auto* first = bundle->LoadAsset<Texture2D>("Squares/image0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->wrapModeU(), TextureWrapMode::Repeat);
    EXPECT_EQ(first->wrapModeV(), TextureWrapMode::Mirror);
    EXPECT_EQ(first->filterMode(), FilterMode::Point);
    auto* unset = bundle->LoadAsset<Texture2D>("Squares/image0_3");
    ASSERT_NE(unset, nullptr);
    EXPECT_EQ(unset->minFilter(), TextureFilter::LinearMipmapLinear);
}

TEST_F(TextureSampling, MinifiedTexturesBlendMipmapsWhereTheirSamplersAsk) {
    Squares model;
    // One column in eight white: drawn eight times smaller, it is an eighth as bright where the
    // filter reads the halved copies, and black where it picks single pixels between the lines.
    const int image = model.AddImage(Image(64, 64, [](int x, int) {
        return x % 8 == 0 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    }));
    const struct {
        int min;
        bool grey;
    } cases[] = {{9987, true}, {9984, true}, {Linear, false}, {Nearest, false}};  // two mipmap filters, two not
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const int sampler = model.AddSampler({{"magFilter", Linear}, {"minFilter", cases[k].min}});
        model.AddSquare(-3.75f + 2.5f * static_cast<float>(k), 0, 1.25f, 0, 1, 0, 1, image, sampler);
    }
    Bundle* bundle = model.Load();
    Draw(bundle);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const int level = Probe(8 + 16 * static_cast<int>(k), 32)[0];
        if (cases[k].grey) {
            EXPECT_NEAR(level, 32, 16) << "filter " << cases[k].min;
        } else {
            EXPECT_LT(level, 8) << "filter " << cases[k].min;
        }
    }

    // Painted white, every square is white: the halved copies are made again from the new pixels.
    for (const std::string& name : bundle->GetAllAssetNames())
        if (name.rfind("Squares/image", 0) == 0) {
            auto* texture = bundle->LoadAsset<Texture2D>(name);
            ASSERT_NE(texture, nullptr) << name;
            texture->SetPixels(std::vector<Color>(64 * 64, Color::white()));
            texture->Apply();
        }
    RenderPipeline::Instance().RequestPicture();
    FrameLoop::Instance().RunFrame();
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(Probe(8 + 16 * static_cast<int>(k), 32), (Rgba{255, 255, 255, 255})) << "filter " << cases[k].min;
}

TEST_F(TextureSampling, ARenderTextureWithAMipmapFilterIsMinifiedFromItsOneLevel) {
    // A render texture has no halved copies: drawn smaller, a mipmap filter picks within the one
    // level it has (GL would draw a texture that lacks the levels its filter reads as black).
    auto* picture = SceneObject::Create("Picture")->AddComponent<Camera>();
    picture->backgroundColor = Color::green();
    auto* target = Object::New<RenderTexture>(256, 256);
    target->set_filterMode(FilterMode::Trilinear);
    picture->set_targetTexture(target);
    auto* screen = SceneObject::Create("Screen")->AddComponent<Camera>();
    screen->depth = 1;
    screen->onRenderImage.Add(Camera::ImageEffect::FromLambda(
        [&](RenderTexture*, RenderTexture* destination) { Graphics::Blit(target, destination); }));
    RenderPipeline::Instance().RequestPicture();
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(Probe(32, 32), (Rgba{0, 255, 0, 255}));
}
