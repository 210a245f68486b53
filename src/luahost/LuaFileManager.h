#pragma once

#include <memory>

#include "luahost/TextBundleManager.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// The game's Lua scripts: one bundle with a text asset per module, named exactly as `require`
/// asks for it ("x.LuaStart"). 64-bit builds read "Vesk/Lua/luax", others "Vesk/Lua/lua". The Lua
/// environment's loader asks GetLuaBytes for every module. Main thread only.
class LuaFileManager : public TextBundleManager {
public:
    static const std::shared_ptr<LuaFileManager>& Instance();

    /// The bundle's resource path for this build.
    static std::string ResPath();

    /// Starts loading the script bundle; `onLoaded` is called once when the load has ended.
    void Init(Tessel::Delegate<void()> onLoaded) { InitBundle(ResPath(), std::move(onLoaded)); }
    /// The module's bytes, unscrambled when the bundle is; none when there is no bundle or no
    /// such module.
    std::optional<Tessel::Bytes> GetLuaBytes(const std::string& luaModule) { return GetBytes(luaModule); }
    /// Unloads the first handed-out asset of that module name.
    void RemoveLuaBytes(const std::string& luaModule) { RemoveBytes(luaModule); }
    /// Unloads every handed-out asset; the bundle stays and later lookups still work.
    void RemoveUsedLuaBytes() { RemoveUsedBytes(); }
    /// Also unloads the bundle with everything made from it.
    void RemoveAllLuaBytes() { RemoveAllBytes(); }

private:
    LuaFileManager();
};

void DescribeLuaFileManager(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
