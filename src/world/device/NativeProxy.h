#pragma once

#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/LuaFunction.h"
#include "platform/BaseNativeProxy.h"

namespace Vesk::VeskEngine::Game {

/// The game's end of the bridge to the application layer, on the main object, which thereby
/// receives the layer's calls: calls into the scripts' `NativeInterface.HandleNativeCall`, network
/// and package-download notices and relayed log lines. Calls towards the layer are the base's.
/// Main thread only.
class NativeProxy : public Plugins::Utils::BaseNativeProxy {
public:
    using HandleNativeCallDelegate = Tessel::Delegate<void(const std::string&)>;

    static Tessel::Ref<NativeProxy> Instance() { return _instance; }
    /// Adds the bridge to `gameObj` and names that object to the layer as its receiver.
    static Tessel::Ref<NativeProxy> Init(Tessel::SceneObject* gameObj);
    /// Binds `luaG.NativeInterface.HandleNativeCall`; a table without `NativeInterface` keeps the
    /// earlier binding. An empty table clears it.
    static void PrepareLuaCall(const Tessel::LuaTable& luaG);
    static bool bound() { return static_cast<bool>(_luaFunc); }

    void HandleNativeCall(const std::string& jsonStr);
    void callback_NetworkChange(const std::string& data);
    void callback_CheckUpdateDownload(const std::string& isDownloading);
    void callback_RotateSetChange(const std::string& data);

private:
    static inline Tessel::Ref<NativeProxy> _instance;
    static inline HandleNativeCallDelegate _luaFunc;
};

void DescribeNativeProxy(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
