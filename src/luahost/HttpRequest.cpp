#include "luahost/HttpRequest.h"

#include <exception>

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Texture.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"
#include "platform/SimpleDownloader.h"

namespace Vesk::VeskEngine::Utils {

using Plugins::Utils::SimpleDownloader;
using Tessel::WebRequest;

namespace {

/// The body of a good download; none after a failed one.
std::optional<Tessel::Bytes> BodyOf(bool succeeded, const std::shared_ptr<WebRequest>& request) {
    if (!succeeded || !request || !request->downloadHandler()) return std::nullopt;
    return request->downloadHandler()->data();
}

template <class Callback, class Result>
void Answer(const Callback& callback, const Result& result, const std::string& url) {
    if (!callback) return;
    try {
        callback(result);
    } catch (const std::exception& e) {
        Base::VLogger::Error(Tessel::Format("HttpRequest callback of {0} failed: {1}", {url, e.what()}));
    }
}

std::shared_ptr<HttpRequest::RequestHandle> Start(Tessel::Routine routine) {
    return std::make_shared<HttpRequest::RequestHandle>(
        Base::CoroutineHelper::Instance().StartCoroutine(std::move(routine)));
}

std::shared_ptr<HttpRequest::RequestHandle> RequestText(const std::string& path,
                                                        const HttpRequest::OnTextFinished& onRequestFinished,
                                                        std::shared_ptr<Tessel::WebForm> form) {
    auto done = SimpleDownloader::OnDownloadFinished::From(
        [onRequestFinished, path](bool succeeded, const std::shared_ptr<WebRequest>& request) {
            std::optional<std::string> text;
            if (auto body = BodyOf(succeeded, request)) text = std::string(Tessel::AsText(*body));
            Answer(onRequestFinished, text, path);
        });
    return Start(SimpleDownloader::DownloadFile(path, false, done, {}, std::move(form)));
}

}  // namespace

std::shared_ptr<HttpRequest::RequestHandle> HttpRequest::RequestByUrl(const std::string& path,
                                                                      const OnTextFinished& onRequestFinished) {
    return RequestText(path, onRequestFinished, nullptr);
}

std::shared_ptr<HttpRequest::RequestHandle> HttpRequest::RequestByUrl(const std::string& path,
                                                                      const OnTextFinished& onRequestFinished,
                                                                      const Tessel::LuaTable& form) {
    auto fields = std::make_shared<Tessel::WebForm>();
    if (form) {
        lua_State* L = form.ref().Push();
        const int table = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            if (lua_type(L, -2) == LUA_TSTRING) {
                std::size_t n = 0, k = 0;
                const char* key = lua_tolstring(L, -2, &k);
                const char* value = luaL_tolstring(L, -1, &n);
                fields->AddField(std::string(key, k), std::string(value, n));
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        lua_settop(L, table - 1);
    }
    return RequestText(path, onRequestFinished, std::move(fields));
}

std::shared_ptr<HttpRequest::RequestHandle> HttpRequest::RequestTextureByUrl(
    const std::string& path, const OnTextureFinished& onRequestFinished) {
    // The picture is fetched as bytes and decoded here, so that a body that is no picture answers nil.
    auto done = SimpleDownloader::OnDownloadFinished::From(
        [onRequestFinished, path](bool succeeded, const std::shared_ptr<WebRequest>& request) {
            Tessel::Texture2D* texture = nullptr;
            if (auto body = BodyOf(succeeded, request)) {
                try {
                    texture = Tessel::Texture2D::FromImage(*body);
                    Base::VLogger::Warning("RequestTextureByUrl done");
                } catch (const std::exception& e) {
                    Base::VLogger::Warning(Tessel::Format("RequestTextureByUrl {0}: {1}", {path, e.what()}));
                }
            }
            Answer(onRequestFinished, texture, path);
        });
    return Start(SimpleDownloader::DownloadFile(path, false, done, {}));
}

void HttpRequest::CancelRequestByUrl(const std::shared_ptr<RequestHandle>& c) {
    if (c) Base::CoroutineHelper::Instance().StopCoroutine(c->routine());
}

void DescribeHttpRequest(Tessel::TypeRegistry& types) {
    types.Class<HttpRequest::RequestHandle>("Vesk.VeskEngine.Utils.HttpRequest.RequestHandle")
        .Property<&HttpRequest::RequestHandle::running>("running");
    using H = HttpRequest;
    types.Class<H>("Vesk.VeskEngine.Utils.HttpRequest")
        .StaticProperty<[] { return H::Instance; },
                        [](std::shared_ptr<H> instance) {
                            if (!instance) throw Tessel::ArgumentError("the service cannot be nil");
                            H::Instance = std::move(instance);
                        }>("Instance")
        .Method<static_cast<std::shared_ptr<H::RequestHandle> (H::*)(const std::string&, const H::OnTextFinished&)>(
            &H::RequestByUrl)>("RequestByUrl")
        .Method<static_cast<std::shared_ptr<H::RequestHandle> (H::*)(
            const std::string&, const H::OnTextFinished&, const Tessel::LuaTable&)>(&H::RequestByUrl)>("RequestByUrl")
        .Method<&H::RequestTextureByUrl>("RequestTextureByUrl")
        .Method<&H::CancelRequestByUrl>("CancelRequestByUrl");
}

}  // namespace Vesk::VeskEngine::Utils
