/*
 * Builds small glTF models in memory, packs them with PackBundle, and reads the bundle back to
 * check its tree, meshes, materials, clips and samplers, or checks that packing throws a
 * SourceError with the right file and reason. A test starts from a WalkerModel, edits its JSON or
 * its buffer, then calls WithBuffer, which writes the JSON out as it stands at that moment; later
 * edits don't reach files already made. The refusal tables pair a function that spoils a new model
 * with text the reason must hold. Expected numbers come from the strip in WalkerModel, so a change
 * there changes them here too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/BundleData.h"
#include "engine/render/MeshFormat.h"
#include "pack/BundleWriter.h"
#include "support/WalkerModel.h"

using namespace VeskPack;
using Tessel::Bytes;
using Tessel::ToBytes;
using VeskTest::WalkerModel;

namespace {

// The order matters: the model comes first, and a later test swaps files[0] for the binary form.
// secret.bin holds the same bytes as the real buffer but lies one folder above the model, so a
// path that climbs out would find a usable buffer, and only the check on the path can refuse it.
std::vector<SourceFile> WithBuffer(const WalkerModel& model) {
    return {{"models/Walker.gltf", ToBytes(model.text())},
            {"models/Walker.bin", Bytes(model.bin.begin(), model.bin.end())},
            {"secret.bin", Bytes(model.bin.begin(), model.bin.end())}};
}

}  // namespace

TEST(ModelImport, WritesTheTreeMeshesMaterialsAndClips) {
    // The strip's primitive names no material, hence the asset "default". Names are in byte order,
    // which puts "Strip" before "default". "models/Walker" is listed once, though both the .gltf
    // and its .bin have that stem.
    const PackedBundle packed = PackBundle("m.ab", WithBuffer(WalkerModel("Walker.bin")));
    EXPECT_EQ(packed.assets, (std::vector<std::string>{"models/Walker", "models/Walker/Strip", "models/Walker/default",
                                                       "models/Walker/turn", "models/Walker/walk", "secret"}));
    auto data = Tessel::BundleData::Read(packed.bytes, "m.ab");
    const auto tree = nlohmann::json::parse(Tessel::AsText(data->ReadEntry("models/Walker.template.json")));
    // The scene lists nodes 0 and 1, so the root's children are Body, then Hips; Knee hangs under
    // Hips and not under the root.
    const auto& body = tree["children"][0];
    EXPECT_EQ(body["name"], "Body");
    // The skin's joints are node numbers, 1 and 2; the renderer gets them as paths from the root,
    // in the joints' order, because the vertices' bone indices count in that order.
    EXPECT_EQ(body["components"][0]["fields"]["bones"],
              nlohmann::json::parse(R"([{"object": "Hips"}, {"object": "Hips/Knee"}])"));
    EXPECT_EQ(tree["children"][1]["children"][0]["position"], nlohmann::json::parse("[0.0, 1.0, 0.0]"));

    const auto mesh = Tessel::MeshFormat::Decode(data->ReadEntry("models/Walker/Strip.mesh"));
    ASSERT_EQ(mesh.vertices.size(), 6u);
    // glTF has this corner at x 0.5. Mirroring one axis turns each triangle's winding round, so
    // the last two corners are swapped to keep its face on the same side: 0, 1, 3 becomes 0, 3, 1.
    EXPECT_EQ(mesh.vertices[1], Tessel::Vector3(-0.5f, 0, 0));                           // mirrored on x
    EXPECT_EQ(mesh.triangles[1], 3u);                                                    // and turned over: 0, 3, 1
    ASSERT_EQ(mesh.bindposes.size(), 2u);                                                // one per joint
    EXPECT_EQ(mesh.bindposes[0].MultiplyPoint3x4({0, 1, 0}), Tessel::Vector3(0, 1, 0));  // the hips'
    // The knee's inverse bind matrix moves one unit down, so the point at the knee's own height, y
    // 1, lands on the origin. The hips' matrix is the identity and leaves the same point alone.
    EXPECT_EQ(mesh.bindposes[1].MultiplyPoint3x4({0, 1, 0}), Tessel::Vector3());         // the knee's
    // Vertices 4 and 5 are the top corners, bound to joint 1, the knee; the three unused slots
    // stay 0.
    EXPECT_EQ((mesh.boneIndices[5]), (std::array<std::uint16_t, 4>{1, 0, 0, 0}));

    // A key reads as time, value, then the slope before and the slope after it. The knee goes from
    // 0 to 2 in glTF, so from 0 to -2 here, a slope of -2 over the one second; the outer slopes,
    // with no key beyond them, are 0.
    const auto walk = nlohmann::json::parse(Tessel::AsText(data->ReadEntry("models/Walker/walk.clip.json")));
    EXPECT_EQ(walk["curves"][0]["path"], "Hips/Knee");
    EXPECT_EQ(walk["curves"][0]["property"], "localPosition.x");
    // Linear keys become slopes: x runs from 0 to -2 in our space over the second.
    EXPECT_EQ(walk["curves"][0]["keys"], nlohmann::json::parse("[[0.0, -0.0, 0.0, -2.0], [1.0, -2.0, -2.0, 0.0]]"));
}

TEST(ModelImport, ABinaryModelPacksAsItsTextDoes) {
    // With no buffer name the text form carries its buffer as base64, while Glb() drops that URI
    // and puts the same bytes in a chunk. Equal entries therefore show that both ways of finding
    // the buffer lead to the same result.
    const WalkerModel model;
    const auto glb = model.Glb();
    const PackedBundle fromBinary = PackBundle("m.ab", {{"models/Walker.glb", Bytes(glb.begin(), glb.end())}});
    const PackedBundle fromText = PackBundle("m.ab", {{"models/Walker.gltf", ToBytes(model.text())}});
    EXPECT_EQ(fromBinary.assets, fromText.assets);
    auto a = Tessel::BundleData::Read(fromBinary.bytes, "m.ab"), b = Tessel::BundleData::Read(fromText.bytes, "m.ab");
    EXPECT_EQ(a->ReadEntry("models/Walker/Strip.mesh"), b->ReadEntry("models/Walker/Strip.mesh"));
    EXPECT_EQ(a->ReadEntry("models/Walker/walk.clip.json"), b->ReadEntry("models/Walker/walk.clip.json"));

    auto cut = glb;
    // The buffer is 408 bytes, so its chunk header still promises 408 while only 368 are left.
    cut.resize(cut.size() - 40);  // the buffer's chunk ends early
    EXPECT_THROW(PackBundle("m.ab", {{"models/Walker.glb", Bytes(cut.begin(), cut.end())}}), SourceError);
}

TEST(ModelImport, ExtrasGiveTheRootAndNodesComponentsOfTheirOwn) {
    WalkerModel model("Walker.bin");
    // Extras on the scene go to the model's root, and extras on a node go to that node's object.
    model.gltf["scenes"][0]["extras"] = {{"components", {{{"type", "Tessel.Animator"}}}}};
    model.gltf["nodes"][0]["extras"] = {{"components", {{{"type", "Tessel.BoxCollider"}}}}, {"layer", 9}};
    auto data = Tessel::BundleData::Read(PackBundle("m.ab", WithBuffer(model)).bytes, "m.ab");
    const auto tree = nlohmann::json::parse(Tessel::AsText(data->ReadEntry("models/Walker.template.json")));
    // The animator replaces the clips' player; the clips themselves are still packed.
    EXPECT_EQ(tree["components"], nlohmann::json::parse(R"([{"type": "Tessel.Animator"}])"));
    const auto& body = tree["children"][0];
    // The imported renderer stays first and the node's own components follow it, so what is asked
    // for in extras adds to the Body's components here.
    ASSERT_EQ(body["components"].size(), 2u);
    EXPECT_EQ(body["components"][0]["type"], "Tessel.SkinnedMeshRenderer");
    EXPECT_EQ(body["components"][1]["type"], "Tessel.BoxCollider");
    EXPECT_EQ(body["layer"], 9);
    EXPECT_NO_THROW(data->ReadEntry("models/Walker/walk.clip.json"));

    // A bare name where a list of components belongs must be refused, not passed over.
    model.gltf["nodes"][0]["extras"] = {{"components", "Tessel.Animator"}};
    EXPECT_THROW(PackBundle("m.ab", WithBuffer(model)), SourceError);
}

TEST(ModelImport, RefusesWhatReachesOutsideItsBytesOrItsBundle) {
    // The sizes miss by little, to test the bounds themselves. Seven positions of 12 bytes need 84
    // of a 72 byte view; weights moved by 4 end at 100 in a view of 96; the last view, 376 + 33,
    // ends at 409 in a buffer of 408. Index 9 is past six vertices, and joint 2 is past a skin of
    // two joints, 0 and 1.
    const struct {
        const char* what;
        // Gets the whole model and not just its JSON, because two of the cases change bytes in the
        // buffer.
        std::function<void(WalkerModel&)> spoil;
        // A part of the expected reason, searched for within it, so the rest of the message may
        // change freely.
        const char* reason;
    } cases[] = {
        {"a buffer up a folder", [](WalkerModel& m) { m.gltf["buffers"][0]["uri"] = "../secret.bin"; }, "outside"},
        {"an escaped climb", [](WalkerModel& m) { m.gltf["buffers"][0]["uri"] = "%2E%2E/secret.bin"; }, "outside"},
        {"an absolute buffer", [](WalkerModel& m) { m.gltf["buffers"][0]["uri"] = "/etc/hostname"; }, "outside"},
        {"an image by URL",
         [](WalkerModel& m) {
             m.gltf["images"] = {{{"uri", "http://127.0.0.1/a.png"}}};
         },
         "outside"},
        {"an accessor past its view", [](WalkerModel& m) { m.gltf["accessors"][0]["count"] = 7; }, "buffer view"},
        {"an offset past its view", [](WalkerModel& m) { m.gltf["accessors"][3]["byteOffset"] = 4; }, "buffer view"},
        {"a view past its buffer", [](WalkerModel& m) { m.gltf["bufferViews"][7]["byteLength"] = 33; }, "buffer"},
        {"an index past the vertices", [](WalkerModel& m) { m.bin[72] = 9; }, "past its vertices"},
        {"a joint past its skin", [](WalkerModel& m) { m.bin[96] = 2; }, "past its skin"},
        {"a node in two places",
         [](WalkerModel& m) {
             // Node 2, the knee, is already a child of node 1, so listing it in the scene as well
             // would give it two parents.
             m.gltf["scenes"][0]["nodes"] = {0, 1, 2};
         },
         "tree"},
    };
    for (const auto& c : cases) {
        // A new model for each case, so that one case's damage can't cause the next one's refusal.
        WalkerModel model("Walker.bin");
        c.spoil(model);
        try {
            PackBundle("m.ab", WithBuffer(model));
            ADD_FAILURE() << c.what << " was packed";
        } catch (const SourceError& e) {
            // The model is named even where the bad byte sits in Walker.bin, since the fault shows
            // only when the model is read.
            EXPECT_EQ(e.file(), "models/Walker.gltf") << c.what;
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.what << ": " << e.reason();
        }
    }
}

TEST(ModelImport, MaterialsTakeTheirTexturesFromEmbeddedImagesOrTheBundlesOwn) {
    const std::string dot =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    WalkerModel model("Walker.bin");
    // The embedded image becomes an asset under the model by its name, models/Walker/dot. The
    // other URI is taken relative to the model's folder and so means the bundle's own
    // models/skin.png.
    model.gltf["images"] = {{{"name", "dot"}, {"uri", "data:image/png;base64," + dot}}, {{"uri", "skin.png"}}};
    model.gltf["textures"] = {{{"source", 0}}, {{"source", 1}}};
    model.gltf["materials"] = {
        {{"name", "Cloth"},
         {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}, {"baseColorFactor", {1, 0.5, 0.5, 1}}}}},
        {{"name", "Skin"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 1}}}}}}};
    model.gltf["meshes"][0]["primitives"][0]["material"] = 0;
    // The copy is a deep one: giving the second primitive material 1 leaves the first with
    // material 0.
    model.gltf["meshes"][0]["primitives"].push_back(model.gltf["meshes"][0]["primitives"][0]);
    model.gltf["meshes"][0]["primitives"][1]["material"] = 1;
    auto files = WithBuffer(model);
    // Only the eight bytes of PNG's signature, which is enough here for the file to be packed as
    // an image.
    files.push_back({"models/skin.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}});
    const PackedBundle packed = PackBundle("m.ab", files);
    auto data = Tessel::BundleData::Read(packed.bytes, "m.ab");
    const auto cloth = nlohmann::json::parse(Tessel::AsText(data->ReadEntry("models/Walker/Cloth.material.json")));
    EXPECT_EQ(cloth["shader"], "Unlit/Texture");
    EXPECT_EQ(cloth["textures"]["_MainTex"]["asset"], "models/Walker/dot");
    EXPECT_EQ(cloth["colors"]["_Color"], nlohmann::json::parse("[1.0, 0.5, 0.5, 1.0]"));
    const auto skin = nlohmann::json::parse(Tessel::AsText(data->ReadEntry("models/Walker/Skin.material.json")));
    EXPECT_EQ(skin["textures"]["_MainTex"]["asset"], "models/skin");  // the bundle's own image, kept
    EXPECT_NE(std::find(packed.assets.begin(), packed.assets.end(), "models/skin"), packed.assets.end());
    // Two primitives: two parts under the node, each with its mesh and material.
    const auto tree = nlohmann::json::parse(Tessel::AsText(data->ReadEntry("models/Walker.template.json")));
    EXPECT_EQ(tree["children"][0]["children"].size(), 2u);

    // This is valid base64 for three zero bytes, still labelled as PNG, so the refusal must come
    // from looking at the bytes and not at the label.
    model.gltf["images"][0]["uri"] = "data:image/png;base64,AAAA";
    try {
        PackBundle("m.ab", WithBuffer(model));
        ADD_FAILURE() << "an image that is no image was packed";
    } catch (const SourceError& e) {
        EXPECT_NE(e.reason().find("neither PNG nor JPEG"), std::string::npos) << e.reason();
    }
}

TEST(ModelImport, RefusesByNameTheExtensionsAndSamplersItCannotRead) {
    // The lists don't exist in the model yet; push_back on a null JSON value makes it a list
    // first. It would throw on a value that is already a string.
    auto require = [](WalkerModel& m, const char* name) {
        m.gltf["extensionsUsed"].push_back(name);
        m.gltf["extensionsRequired"].push_back(name);
    };
    auto compress = [](WalkerModel& m) {
        // Its accessors have no views: the compressed view holds them all.
        for (int a = 0; a < 4; ++a) m.gltf["accessors"][a].erase("bufferView");
        m.gltf["meshes"][0]["primitives"][0]["extensions"] = {
            {"KHR_draco_mesh_compression",
             {{"bufferView", 0}, {"attributes", {{"POSITION", 0}, {"JOINTS_0", 1}, {"WEIGHTS_0", 2}}}}}};
    };
    // The strip drawn with the bundle's image through the texture's sampler `index`.
    auto sampled = [](nlohmann::json sampler, nlohmann::json index = 0) {
        // Captured by value, because the table runs these functions after `sampled` has returned
        // and its parameters are gone.
        return [sampler, index](WalkerModel& m) {
            m.gltf["images"] = {{{"uri", "skin.png"}}};
            m.gltf["samplers"] = {sampler};
            m.gltf["textures"] = {{{"source", 0}, {"sampler", index}}};
            m.gltf["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
            m.gltf["meshes"][0]["primitives"][0]["material"] = 0;
        };
    };
    // Some numbers are chosen to look valid once converted carelessly: 4294977793 is 2^32 + 10497,
    // so cut to 32 bits it would pass as the repeat mode, and 9728.5 cut to a whole number would
    // pass as the nearest filter. Reasons quote the value as JSON, so text shows its quotation
    // marks.
    const struct {
        const char* what;
        std::function<void(WalkerModel&)> spoil;
        const char* reason;
    } cases[] = {
        {"compressed geometry",
         [&](WalkerModel& m) {
             require(m, "KHR_draco_mesh_compression");
             compress(m);
         },
         "needs the extension KHR_draco_mesh_compression, which is not read"},
        {"compressed geometry required by a bare name",
         [&](WalkerModel& m) {
             compress(m);
             m.gltf["extensionsRequired"] = "KHR_draco_mesh_compression";
         },
         "has extensionsRequired that is not a list of names: \"KHR_draco_mesh_compression\""},
        {"a required extension that is no name", [](WalkerModel& m) { m.gltf["extensionsRequired"] = {5}; },
         "has extensionsRequired that is not a list of names: [5]"},
        {"compressed textures",
         [&](WalkerModel& m) {
             require(m, "KHR_texture_basisu");
             m.gltf["images"] = {{{"uri", "skin.ktx2"}, {"mimeType", "image/ktx2"}}};
             // The texture has no plain source of its own, only the one inside the extension, so
             // there is no other image to fall back on.
             m.gltf["textures"] = {{{"extensions", {{"KHR_texture_basisu", {{"source", 0}}}}}}};
             m.gltf["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
             m.gltf["meshes"][0]["primitives"][0]["material"] = 0;
         },
         "needs the extension KHR_texture_basisu, which is not read"},
        {"any other", [&](WalkerModel& m) { require(m, "EXT_meshopt_compression"); }, "EXT_meshopt_compression"},
        {"a sparse accessor",
         [](WalkerModel& m) {
             m.gltf["accessors"][0]["sparse"] = {{"count", 1},
                                                 {"indices", {{"bufferView", 1}, {"componentType", 5123}}},
                                                 {"values", {{"bufferView", 0}}}};
         },
         "sparse accessor"},
        {"a wrap mode glTF does not have", sampled({{"wrapS", 10496}}), "unknown wrap mode 10496"},
        {"a mipmap filter to magnify", sampled({{"magFilter", 9987}}), "unknown magFilter 9987"},
        // Codes that are no whole numbers, or too large for one, would otherwise read as left out.
        {"a wrap mode by name", sampled({{"wrapT", "CLAMP_TO_EDGE"}}), "unknown wrap mode \"CLAMP_TO_EDGE\""},
        {"a wrap mode past 32 bits", sampled({{"wrapS", 4294977793}}), "unknown wrap mode 4294977793"},
        {"a filter with a fraction", sampled({{"minFilter", 9728.5}}), "unknown minFilter 9728.5"},
        {"a filter that is null", sampled({{"magFilter", nullptr}}), "unknown magFilter null"},
        {"a filter below 0", sampled({{"magFilter", -1}}), "unknown magFilter -1"},
        {"a sampler below 0", sampled({{"wrapS", 33071}}, -2), "names a sampler it does not have: -2"},
        {"a sampler by text", sampled({{"wrapS", 33071}}, "0"), "names a sampler it does not have: \"0\""},
    };
    for (const auto& c : cases)
        for (const bool binary : {false, true}) {
            // Made anew for the text and the binary pass alike, since `require` appends to its
            // lists and would otherwise add the name twice.
            WalkerModel model("Walker.bin");
            c.spoil(model);
            auto files = WithBuffer(model);
            // Present so that the sampler cases are refused for their sampler and not for a
            // missing image.
            files.push_back({"models/skin.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}});
            if (binary) {
                const auto glb = model.Glb();
                // Replaces the text model instead of joining it, so only one Walker is packed.
                // Glb() drops the buffer's URI, so the same spoiled model serves both forms.
                files[0] = {"models/Walker.glb", Bytes(glb.begin(), glb.end())};
            }
            try {
                PackBundle("m.ab", files);
                ADD_FAILURE() << c.what << " was packed";
            } catch (const SourceError& e) {
                EXPECT_EQ(e.file(), binary ? "models/Walker.glb" : "models/Walker.gltf") << c.what;
                EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.what << ": " << e.reason();
            }
        }
}

TEST(ModelImport, MorphTargetsAreLeftOutWithAWarningThatNamesTheModel) {
    WalkerModel model("Walker.bin");
    // Packed before the edits, as the baseline: it shows that the plain model gives no warning,
    // and its entries are compared with the morphing model's below.
    const PackedBundle plain = PackBundle("m.ab", WithBuffer(model));
    EXPECT_TRUE(plain.warnings.empty());
    // The strip's positions again, as one target, and a clip "smile" that weighs it in and out.
    model.gltf["meshes"][0]["primitives"][0]["targets"] = {{{"POSITION", 0}}};
    model.gltf["meshes"][0]["weights"] = {0.0};
    // Accessor 5, the key times 0 and 1, serves as the output too: with a single target there is
    // one weight per key, so the weight runs from 0 to 1 over the second.
    model.gltf["animations"].push_back(
        {{"name", "smile"},
         {"samplers", {{{"input", 5}, {"output", 5}, {"interpolation", "LINEAR"}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}}}});
    const PackedBundle packed = PackBundle("m.ab", WithBuffer(model));
    // The mesh's target and the clip's weights are told in one warning for the model, not in one
    // each.
    ASSERT_EQ(packed.warnings.size(), 1u);
    EXPECT_EQ(packed.warnings[0].file, "models/Walker.gltf");
    EXPECT_EQ(packed.warnings[0].reason,
              "the mesh Strip has 1 morph target, the clip smile animates morph weights: morph targets are not "
              "drawn, so they are left out and the base shape is packed");
    // The base shape is packed as it would be without them; the clips that move bones still play.
    auto a = Tessel::BundleData::Read(plain.bytes, "m.ab"), b = Tessel::BundleData::Read(packed.bytes, "m.ab");
    EXPECT_EQ(a->ReadEntry("models/Walker/Strip.mesh"), b->ReadEntry("models/Walker/Strip.mesh"));
    EXPECT_EQ(a->ReadEntry("models/Walker/walk.clip.json"), b->ReadEntry("models/Walker/walk.clip.json"));
}

TEST(ModelImport, TexturesCarryTheirSamplersIntoTheManifest) {
    const std::string dot =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    WalkerModel model("Walker.bin");
    model.gltf["images"] = {{{"name", "dot"}, {"uri", "data:image/png;base64," + dot}}, {{"uri", "skin.png"}}};
    // The first sampler sets each member to something its result can be told by; the second leaves
    // its filters out, which must come out as Linear and LinearMipmapLinear.
    model.gltf["samplers"] = {{{"wrapS", 10497}, {"wrapT", 33648}, {"magFilter", 9728}, {"minFilter", 9986}},
                              {{"wrapS", 33071}, {"wrapT", 33071}}};
    // The dot sampled once; the bundle's own image as glTF's default has it, then clamped.
    model.gltf["textures"] = {{{"source", 0}, {"sampler", 0}}, {{"source", 1}}, {{"source", 1}, {"sampler", 1}}};
    model.gltf["materials"] = nlohmann::json::array();
    // This reference stays good while materials are added below, since they go into another list
    // of the model.
    auto& primitives = model.gltf["meshes"][0]["primitives"];
    for (int t = 0; t < 3; ++t) {
        model.gltf["materials"].push_back(
            {{"name", "m" + std::to_string(t)}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", t}}}}}});
        // The copy brings material 0 along until the next line sets its own, so the three textures
        // are each used by a primitive.
        if (t > 0) primitives.push_back(primitives[0]);
        primitives[t]["material"] = t;
    }
    auto files = WithBuffer(model);
    files.push_back({"models/skin.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}});
    files.push_back({"models/plain.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}});
    auto data = Tessel::BundleData::Read(PackBundle("m.ab", files).bytes, "m.ab");
    std::map<std::string, nlohmann::json> samplers;
    for (const auto& a : data->assets())
        if (a.kind == "Texture") {
            // Looking the name up already makes a null entry, so an image without a sampler still
            // appears in the comparison, as null, instead of being absent.
            auto& j = samplers[a.name];
            if (!a.sampler.IsNull())
                for (const auto& [member, value] : a.sampler.AsObject()) j[member] = value.AsString();
        }
    const auto sampler = [](const char* u, const char* v, const char* mag, const char* min) {
        return nlohmann::json{{"wrapU", u}, {"wrapV", v}, {"magFilter", mag}, {"minFilter", min}};
    };
    EXPECT_EQ(samplers, (std::map<std::string, nlohmann::json>{
                            {"models/Walker/dot", sampler("Repeat", "Mirror", "Nearest", "NearestMipmapLinear")},
                            {"models/Walker/skin", sampler("Clamp", "Clamp", "Linear", "LinearMipmapLinear")},
                            {"models/plain", nullptr},  // nothing samples it: drawn as images always were
                            {"models/skin", sampler("Repeat", "Repeat", "Linear", "LinearMipmapLinear")},
                        }));
    const auto clamped = nlohmann::json::parse(Tessel::AsText(data->ReadEntry("models/Walker/m2.material.json")));
    // An asset carries one sampler, but textures 1 and 2 use skin.png in two ways. The default use
    // keeps models/skin, and the clamped one, through material m2, gets a second asset under the
    // model.
    EXPECT_EQ(clamped["textures"]["_MainTex"]["asset"], "models/Walker/skin");  // a copy of its own
}
