/*
 * Checks minimap data on its way from bytes to scripts. The first test writes the camera matrices
 * and field of view as length-prefixed text and reads them back, the second uses them to turn
 * ground points into pixels and pixels into ground points, and the third loads packed files
 * through script objects. The geometry rests on one camera 60 m above (20, 0, 17.5), looking down
 * with a 60 degree view. Casting a ray needs the collider made by Ground(), while projecting a
 * point needs the matrices alone. Loading takes frames, so the last test must let some pass before
 * it reads results.
 */
#include <gtest/gtest.h>

#include "base/LayerType.h"
#include "engine/foundation/Binary.h"
#include "engine/foundation/Error.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "world/map/MapFixture.h"
#include "world/map/MapUtil.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::Game;
using Tessel::Matrix4x4;
using Tessel::Vector3;

namespace {

struct Minimaps : MapFixture {
    // A failed Lua assert arrives as LuaError. It is recorded as a non-fatal failure, so the test
    // goes on and later checks may fail as a consequence.
    void Run(const std::string& code) {
        try {
            lua.Run(code, "=test");
        } catch (const Tessel::LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    /// Ground of the walkable layer: a square of 100 m at height 0 around the island's middle.
    static void Ground() {
        auto* ground = Tessel::SceneObject::Create("ground");
        ground->set_layer(LayerType::Layer_Walkable_L);
        // The square must hold the widest ray of the tests, which lands at x = 20 + 46.2 = 66.2,
        // inside the edge at 70. The index order makes both triangles' normals point up, towards
        // the camera.
        ground->AddComponent<Tessel::MeshCollider>()->SetTriangles(
            {{-30, 0, -30}, {70, 0, -30}, {70, 0, 70}, {-30, 0, 70}}, {0, 2, 1, 0, 3, 2});
    }
    Tessel::ScriptMachine lua;
};

}  // namespace

TEST_F(Minimaps, TheFileIsOneLengthPrefixedJsonString) {
    const MinimapJson data = Minimap();
    const Tessel::Bytes file = WriteMinimapFile(data);
    const std::string text = data.ToJsonText();
    ASSERT_GT(text.size(), 200u);  // so two length bytes, lowest seven bits first
    // The set top bit says that another length byte follows. A length of 300 would give 300 & 0x7f
    // = 44, with the bit 0xAC, and then 300 >> 7 = 2.
    EXPECT_EQ(file[0], (text.size() & 0x7f) | 0x80);
    EXPECT_EQ(file[1], text.size() >> 7);
    EXPECT_EQ(file.size(), text.size() + 2);
    // Pins the key order, in which an element's first digit runs fastest, and the ".0" kept on
    // whole numbers.
    EXPECT_EQ(text.substr(0, 40), R"({"worldToCamera":{"e00":1.0,"e10":0.0,"e)");

    const MinimapJson read = ReadMinimapFile(file);
    EXPECT_FLOAT_EQ(read.fov, 60);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(read.projection.Get(r, c), data.projection.Get(r, c));

    // A 200-character text has a 2-byte prefix too.
    Tessel::BinaryWriter writer;
    writer.WriteString(std::string(200, ' '));
    EXPECT_EQ(writer.size(), 202u);

    // Cuts from the last ",\"fov\"" to the end and closes the object again, which works because
    // fov is the last key.
    std::string noFov = text.substr(0, text.rfind(",\"fov\"")) + "}";
    // Renaming the first e33 to a key of equal length leaves valid JSON in which one matrix lacks
    // an element.
    std::string shortMatrix = text;
    shortMatrix.replace(shortMatrix.find("\"e33\""), 5, "\"f33\"");
    // In the second case the prefix FF FF 03 decodes to 127 + 127 * 128 + 3 * 16384 = 65535, with
    // two bytes behind it. The "\x03" and "\x02" prefixes are correct lengths, so those cases fail
    // on their content.
    const struct {
        const char* name;
        Tessel::Bytes bytes;
    } bad[] = {
        {"empty", {}},
        {"length past the end", {0xff, 0xff, 0x03, '{', '}'}},
        {"not json", Tessel::ToBytes("\x03{x}")},
        {"not an object", Tessel::ToBytes("\x02[]")},
        {"no fov",
         [&] {
             // The writer computes a fitting prefix, so the missing key is the only thing wrong
             // with the file.
             Tessel::BinaryWriter w;
             w.WriteString(noFov);
             return w.Take();
         }()},
        {"a matrix element missing",
         [&] {
             Tessel::BinaryWriter w;
             w.WriteString(shortMatrix);
             return w.Take();
         }()},
    };
    for (const auto& c : bad) EXPECT_THROW(ReadMinimapFile(c.bytes), Tessel::DataError) << c.name;
}

TEST_F(Minimaps, PixelsAndGroundPointsMapBothWays) {
    Ground();
    const MinimapJson data = Minimap();
    // The middle of the camera's view is the middle of the image, whatever its size.
    const auto centre = MapUtil::OnScreenPos(data.worldToCamera, data.projection, {20, 0, 17.5f});
    EXPECT_NEAR(centre.x, 256, 1e-3);
    EXPECT_NEAR(centre.y, 256, 1e-3);
    // 60 m below, 60 degrees high: the image's edge is 60 tan 30 = 34.64 m off the middle.
    const auto edge = MapUtil::OnScreenPos(data.worldToCamera, data.projection, {20 + 34.641f, 0, 17.5f}, 800, 600);
    EXPECT_NEAR(edge.x, 800, 0.5);
    EXPECT_NEAR(edge.y, 300, 0.5);

    Vector3 ground;
    // Columns are taken at their centres; by the saved formula a row's ray sits half a row higher,
    // so the middle of a 512-pixel image is pixel (255.5, 256.5).
    ASSERT_TRUE(MapUtil::RayFromMatrix4x4(data.cameraToWorld, data.fov, 255.5f, 256.5f, 512, 512, ground));
    EXPECT_NEAR(ground.x, 20, 1e-2);
    EXPECT_NEAR(ground.z, 17.5f, 1e-2);
    EXPECT_NEAR(ground.y, 0, 1e-3);
    // At the right edge of an 800 x 600 image the ray spreads by the aspect 4/3.
    ASSERT_TRUE(MapUtil::RayFromMatrix4x4(data.cameraToWorld, data.fov, 799.5f, 300.5f, 800, 600, ground));
    // 34.641 * 4 / 3 is 46.19 m. The ray takes its aspect from the image size, whereas OnScreenPos
    // has it in the saved projection and put 34.641 m at the edge of the same image; the two
    // therefore mirror each other on square images.
    EXPECT_NEAR(ground.x - 20, 34.641f * 4 / 3, 0.1);
    // Looking up from below the ground hits nothing.
    Matrix4x4 up = Matrix4x4::TRS({0, -5, 0}, Tessel::Quaternion::Euler(-90, 0, 0), {1, 1, 1});
    up.Set(2, 2, -up.Get(2, 2));
    EXPECT_FALSE(MapUtil::RayFromMatrix4x4(up, 60, 10, 10, 20, 20, ground));
    // ground still held the previous hit, so a miss must reset it to zero.
    EXPECT_EQ(ground, Vector3());
    EXPECT_FALSE(MapUtil::RayFromMatrix4x4(data.cameraToWorld, 60, 1, 1, 0, 0, ground));  // no image

    // Rotations of matrices.
    const auto identity = MapUtil::QuaternionFromMatrix(Matrix4x4::identity());
    EXPECT_EQ(identity, Tessel::Quaternion::identity());
    const auto turn = Tessel::Quaternion::Euler(30, 45, 0);
    const auto back = MapUtil::QuaternionFromMatrix(Matrix4x4::TRS({}, turn, {1, 1, 1}));
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(Tessel::Quaternion::Dot(back, turn)), 1, 1e-5);
    const auto euler = MapUtil::EulerAnglesFromMatrix(Matrix4x4::TRS({}, turn, {1, 1, 1}));
    EXPECT_NEAR(euler.x, 30, 1e-3);
    EXPECT_NEAR(euler.y, 45, 1e-3);
}

TEST_F(Minimaps, ScriptsLoadCameraDataAndDescribeMaps) {
    Ground();
    PackBytes("Maps/TownMini", ".bytes", WriteMinimapFile(Minimap()));
    // The prefix is right and the text is an object, but it has no keys, so the load fails in
    // reading the data.
    PackBytes("Maps/Broken", ".bytes", Tessel::ToBytes("\x02{}"));
    // Until its load ends, an item answers with zeros. Reset drops the request's callbacks and
    // CachePath but keeps Width and Center; exactly two calls after StartLoad show that the
    // callbacks from before the reset are gone. With no map path, StartLoad calls back before it
    // returns and the map is Done. Names without "local" stay in the machine for the second script
    // below.
    Run(R"(
        local G = Vesk.VeskEngine.Game
        function isLoaded() return loaded == true end
        item = G.CameraDataItem("Maps/TownMini", function(o) loaded = (o == nil) end, nil, nil)
        assert(item:GetOnScreenPos(Tessel.Vector3(20, 0, 17.5), 512, 512) == Tessel.Vector2(0, 0))
        assert(item.Fov == 0 and item.Projection:Get(0, 0) == 0)
        item:StartLoad()
        broken = G.CameraDataItem("Maps/Broken", function() brokenLoaded = true end, nil, nil)
        broken:StartLoad()

        -- a request's defaults, its chained callbacks and its reset
        local md = G.MapData()
        assert(md.AfterLoadActive == false and md.EffectNavMesh == true and md.MapPath == "")
        local calls = {}
        md.CallBack = function() calls[#calls + 1] = "a" end
        md:AddCallBack(function() calls[#calls + 1] = "b" end)
        md.Width, md.Center, md.CachePath = 40, Tessel.Vector3(1, 2, 3), "Maps/Town"
        md:Reset()
        assert(md.CallBack == nil and md.CachePath == "" and md.Width == 40 and md.Center == Tessel.Vector3(1, 2, 3))
        md.CallBack = function() calls[#calls + 1] = "a" end
        md:AddCallBack(function() calls[#calls + 1] = "b" end)
        local map = G.MapItem()
        assert(map.Name == "No Name" and not map.Done and not map:GetLoadFromCacheFlag() and not map:IsPushToCache())
        map:StartLoad(md)
        assert(#calls == 2 and calls[1] == "a" and calls[2] == "b" and map.Done)
        assert(map:GetOnScreenPos(Tessel.Vector3(1, 1, 1), 10, 10) == Tessel.Vector2(0, 0))
        map:Dispose()
        map:Dispose(false)
        assert(not map.Done)
        assert(G.MapItem.SetSceneItemCacheMode(true) == true and G.MapItem.PreloadSceneItem("Maps/TownMini") == true)
        G.MapItem.SetSceneItemCacheMode(false)
        local p = G.MapUtil.OnScreenPos(Tessel.Matrix4x4.identity, Tessel.Matrix4x4.identity, Tessel.Vector3(0, 0, 0))
        assert(p == Tessel.Vector2(256, 256))  -- a 512-pixel square unless told otherwise
        local q = G.MapUtil.QuaternionFromMatrix(Tessel.Matrix4x4.identity)
        assert(q.x == 0 and q.y == 0 and q.z == 0 and q.w == 1)
    )");
    // isLoaded compares with true, so it gives a boolean even while loaded is still nil.
    ASSERT_TRUE(FramesUntil([&] { return lua.CallGlobal<bool>("isLoaded"); }));
    // Gives the broken load time to end too; without these frames, a callback that has not come
    // would prove nothing.
    Frames(3);
    Run(R"(
        local c = item:GetOnScreenPos(Tessel.Vector3(20, 0, 17.5), 512, 512)
        assert(math.abs(c.x - 256) < 1e-3 and math.abs(c.y - 256) < 1e-3 and item.Fov == 60)
        local hit, ground = Vesk.VeskEngine.Game.MapUtil.RayFromMatrix4x4(item.CameraToWorld, item.Fov, 255.5, 256.5, 512, 512)
        assert(hit and math.abs(ground.x - 20) < 0.01)
        assert(brokenLoaded == nil and broken.Fov == 0)
    )");
    EXPECT_TRUE(Logged("minimap data Maps/Broken cannot be read"));
}
