/*
 * Receives calls from the application layer and passes them on to scripts or to the device state.
 * Init attaches the component to an object and gives the layer that object's name, while
 * PrepareLuaCall binds the script function that HandleNativeCall forwards to. The instance and the
 * binding are both static and set independently, so either call may come first. The network and
 * download notices bypass the scripts and write to DeviceInfo and DevBaseConfig.
 */
#include "world/device/NativeProxy.h"

#include <charconv>
#include <exception>

#include "base/VLogger.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "world/device/DeviceInfo.h"

namespace Vesk::VeskEngine::Game {

using Base::VLogger;

Tessel::Ref<NativeProxy> NativeProxy::Init(Tessel::SceneObject* gameObj) {
    if (!gameObj) throw Tessel::ArgumentError("Init needs the receiving object");
    // Stored before the layer learns the object's name, so that Instance() already answers if the
    // layer calls back at once.
    _instance = gameObj->AddComponent<NativeProxy>();
    CsCallNative("setDefaultCallbackGameObj", {gameObj->name()});
    return _instance;
}

void NativeProxy::PrepareLuaCall(const Tessel::LuaTable& luaG) {
    if (!luaG) {
        _luaFunc = nullptr;
        return;
    }
    Tessel::LuaTable nativeInterface = luaG.GetTable("NativeInterface");
    if (!nativeInterface) return;
    Tessel::LuaFunction handle = nativeInterface.GetFunction("HandleNativeCall");
    // A `NativeInterface` that lacks the function clears the binding, unlike a missing
    // `NativeInterface`, which returns above.
    _luaFunc = handle ? HandleNativeCallDelegate(
                            std::make_shared<Tessel::Lua::LuaDelegateTarget<void, const std::string&>>(handle))
                      : HandleNativeCallDelegate();
}

void NativeProxy::HandleNativeCall(const std::string& jsonStr) {
    // A call that arrives while nothing is bound is logged and dropped; it is not queued for a
    // later binding.
    if (!_luaFunc) {
        VLogger::Error(Tessel::Format("无法调用lua函数HandleNativeCall(==null) argv={0}", {jsonStr}));
        return;
    }
    try {
        _luaFunc(jsonStr);
    } catch (const std::exception& e) {
        VLogger::Error(Tessel::Format("调用 HandleNativeCall 异常, jsonStr={0} ({1})", {jsonStr, e.what()}));
    }
}

void NativeProxy::callback_NetworkChange(const std::string& data) {
    std::int32_t code = 0;
    const auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), code);
    // "4" sets the name "4G"; an empty text or "4x" is logged and the previous name stays.
    if (error != std::errc() || end != data.data() + data.size()) {
        VLogger::Warning(Tessel::Format("callback_NetworkChange: not a network code ({0})", {data}));
        return;
    }
    DeviceInfo::SetNetWorkType(code);
}

void NativeProxy::callback_CheckUpdateDownload(const std::string& isDownloading) {
    // Exactly "1" raises the flag; any other text lowers it.
    DevBaseConfig::SetIsDowningApk(isDownloading == "1");
}

void NativeProxy::callback_RotateSetChange(const std::string& /*data*/) {}

void DescribeNativeProxy(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<NativeProxy>(types, "Vesk.VeskEngine.Game.NativeProxy")
        .Base<Plugins::Utils::BaseNativeProxy>()
        .StaticProperty<&NativeProxy::Instance>("Instance")
        .Function<&NativeProxy::Init>("Init")
        .Function<&NativeProxy::PrepareLuaCall>("PrepareLuaCall")
        .Method<&NativeProxy::HandleNativeCall>("HandleNativeCall")
        .Method<&NativeProxy::callback_NetworkChange>("callback_NetworkChange")
        .Method<&NativeProxy::callback_CheckUpdateDownload>("callback_CheckUpdateDownload")
        .Method<&NativeProxy::callback_RotateSetChange>("callback_RotateSetChange");
}

}  // namespace Vesk::VeskEngine::Game
