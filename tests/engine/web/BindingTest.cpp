/*
 * Runs Lua scripts that send web requests to the fixture's server, then checks the answers from
 * both sides. Types are registered before the script machine is made, and the chunks share state
 * through Lua globals: one sends a GET and a POST, a second is polled until both are done, a third
 * asserts on the results. The server's record of the post is read last, from C++.
 */
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "engine/web/RegisterWebTypes.h"
#include "engine/web/WebFixture.h"

using namespace Tessel;
using VeskTest::WebTest;

TEST_F(WebTest, ScriptsSendRequestsAndReadTheirAnswers) {
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterWebTypes(TypeRegistry::Instance());
    ScriptMachine lua;
    scratch.Write("hi.txt", "hi from the server");
    lua.Globals().Set("base", Url("/"));
    // `request`, `operation` and `post` have to be globals because later chunks use them; a local
    // such as `form` ends with its chunk.
    lua.Run(R"lua(
        request = Tessel.WebRequest.Get(base .. "hi.txt")
        assert(request.method == "GET" and request.timeout == 0 and not request.isDone)
        operation = request:SendWebRequest()
        local form = Tessel.WebForm()
        form:AddField("code", 1002)
        form:AddField("msg", "a b")
        assert(form:Encode() == "code=1002&msg=a+b")
        post = Tessel.WebRequest.Post(base .. "api/apm/key", form)
        post:SendWebRequest()
    )lua");
    ASSERT_TRUE(RunFramesUntil([&] {
        // Rerun on each poll; an absent `done` counts as not finished yet.
        lua.Run("done = operation.isDone and post.isDone");
        return lua.Globals().Get<bool>("done").value_or(false);
    }));
    lua.Run(R"lua(
        assert(request.result == Tessel.WebResult.Success, request.error)
        assert(request.error == nil and request.responseCode == 200)
        assert(request.downloadHandler.text == "hi from the server")
        assert(request:GetResponseHeader("content-length") == "18")
        local headers = request:GetResponseHeaders()
        local found = false
        for _, h in ipairs(headers) do found = found or (h[1] == "Content-Length" and h[2] == "18") end
        assert(found)
        assert(operation.progress == 1 and operation.webRequest == request)
        local ok, message = pcall(function() request.url = "elsewhere" end)
        assert(not ok and message:find("cannot change once it is sent"), message)
        assert(post.responseCode == 200)
    )lua");
    ASSERT_EQ(server.Reports().size(), 1u);
    // Index 1 is the second field, `msg`: encoded as a+b, it must arrive with its space back.
    EXPECT_EQ(server.Reports()[0].fields[1].second, "a b");
}
