/*
 * Checks that an image fetched through WebRequest arrives as a Texture2D, and that bytes which are
 * no picture, or a missing path, make the request fail instead. The fixture writes one good and
 * one broken PNG into a scratch directory and starts a server rooted there, so the same picture
 * can be read as a file or over HTTP. Requests are waited for by running frames on the shared
 * FrameLoop until they report done or ten seconds pass. The last test takes the same route from
 * Lua.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/foundation/Error.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "engine/web/RegisterWebTypes.h"
#include "engine/web/WebRequest.h"
#include "serve/StandInServer.h"
#include "support/Scratch.h"

using namespace Tessel;

namespace {

struct TextureDownloads : ::testing::Test {
    TextureDownloads() : server({.root = scratch.path().string()}) {
        RegisterSceneTypes(TypeRegistry::Instance());
        RegisterWebTypes(TypeRegistry::Instance());
        RegisterRenderTypes(TypeRegistry::Instance());
        server.Start();
        // 3 x 2, red in the top left corner as the file keeps it, the rest blue.
        DecodedImage image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4)};
        // The buffer starts as zeros, so setting bytes 2 and 3 of each pixel gives (0, 0, 255,
        // 255). The next two lines turn pixel 0 into (255, 0, 0, 255), its alpha already being
        // set.
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i + 2] = image.rgba[i + 3] = 255;
        image.rgba[0] = 255;
        image.rgba[2] = 0;
        const auto png = EncodePng(image);
        scratch.Write("pic.png", std::string(png.begin(), png.end()));
        // The PNG signature is intact, so a check of those eight bytes alone would accept this
        // file; only decoding what follows can reject it.
        scratch.Write("bad.png", "\x89PNG\r\n\x1a\n but no picture");
    }

    /// Sends the request and runs frames until it is done.
    static std::shared_ptr<WebRequest> Fetch(const std::string& url) {
        auto request = WebRequest::GetTexture(url);
        const auto operation = request->SendWebRequest();
        // The deadline turns a request that never finishes into a failed expectation rather than a
        // hung test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!operation->isDone() && std::chrono::steady_clock::now() < deadline) {
            FrameLoop::Instance().RunFrame();
            std::this_thread::yield();
        }
        EXPECT_TRUE(request->isDone()) << url;
        return request;
    }

    // Must stay declared before the server: members are built in this order, and the server's
    // constructor argument reads the scratch path.
    VeskTest::Scratch scratch;
    Vesk::Serve::StandInServer server;
};

}  // namespace

TEST_F(TextureDownloads, APictureBecomesATextureFromAFileOrTheNetwork) {
    for (const std::string& url : {scratch / "pic.png", "file://" + scratch / "pic.png", server.Url("/pic.png")}) {
        const auto request = Fetch(url);
        EXPECT_EQ(request->result(), WebResult::Success) << url << " " << request->error().value_or("");
        auto* texture = dynamic_cast<Texture2D*>(request->downloadHandler()->asset().Get());
        ASSERT_NE(texture, nullptr) << url;
        EXPECT_EQ(texture->width(), 3);
        EXPECT_EQ(texture->height(), 2);
        // Row 0 is the bottom row: the file's top left corner is (0, 1).
        EXPECT_EQ(texture->GetPixel(0, 1), Color(1, 0, 0, 1)) << url;
        EXPECT_EQ(texture->GetPixel(0, 0), Color(0, 0, 1, 1)) << url;
        Object::DestroyImmediate(texture);
    }
}

TEST_F(TextureDownloads, WhatIsNoPictureFailsTheRequestWithTheReason) {
    // The fault covers only the server's copy; bad.png is read straight from disk.
    server.SetFault("/pic.png", {.kind = Vesk::Serve::Fault::Kind::WrongBytes});
    for (const std::string& url : {scratch / "bad.png", server.Url("/pic.png")}) {
        const auto request = Fetch(url);
        EXPECT_EQ(request->result(), WebResult::DataProcessingError) << url;
        EXPECT_TRUE(request->error() && !request->error()->empty()) << url;
        EXPECT_FALSE(request->downloadHandler()->asset()) << url;
    }
    // The fixture never writes none.png, so this fails as a protocol error, distinct from the
    // processing error for undecodable bytes.
    const auto missing = Fetch(server.Url("/none.png"));
    EXPECT_EQ(missing->result(), WebResult::ProtocolError);
    EXPECT_FALSE(missing->downloadHandler()->asset());
}

TEST_F(TextureDownloads, ScriptsTakeTheTextureFromTheHandler) {
    ScriptMachine lua;
    lua.Globals().Set("url", server.Url("/pic.png"));
    lua.Run(R"lua(
        request = Tessel.WebRequest.GetTexture(url)
        operation = request:SendWebRequest()
    )lua");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The global done is unset before the first pass, hence the fallback to false; the script sets
    // it after each frame.
    while (!lua.Globals().Get<bool>("done").value_or(false) && std::chrono::steady_clock::now() < deadline) {
        FrameLoop::Instance().RunFrame();
        lua.Run("done = operation.isDone");
    }
    lua.Run(R"lua(
        assert(request.result == Tessel.WebResult.Success, request.error)
        local texture = request.downloadHandler.asset
        assert(texture.width == 3 and texture.height == 2)
        assert(texture:GetPixel(0, 1) == Tessel.Color(1, 0, 0, 1))
        Tessel.SceneObject.DestroyImmediate(texture)
    )lua");
}
