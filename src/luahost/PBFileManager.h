#pragma once

#include <memory>

#include "luahost/TextBundleManager.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// The game's protocol definitions, the schemas that scripts register with the protobuf library:
/// one bundle "Vesk/PB/pb" with a text asset per definition file, named as the scripts ask for
/// it. Main thread only.
class PBFileManager : public TextBundleManager {
public:
    static const std::shared_ptr<PBFileManager>& Instance();

    static std::string ResPath();

    /// Starts loading the protocol bundle; `onLoaded` is called once when the load has ended.
    void Init(Tessel::Delegate<void()> onLoaded) { InitBundle(ResPath(), std::move(onLoaded)); }
    /// The file's bytes, unscrambled when the bundle is; none when there is no bundle or no
    /// such file.
    std::optional<Tessel::Bytes> GetPBBytes(const std::string& pbModule) { return GetBytes(pbModule); }
    /// Unloads the first handed-out asset of that name.
    void RemovePBBytes(const std::string& pbModule) { RemoveBytes(pbModule); }
    /// Unloads every handed-out asset; the bundle stays and later lookups still work.
    void RemoveUsedPBBytes() { RemoveUsedBytes(); }
    /// Also unloads the bundle with everything made from it.
    void RemoveAllPBBytes() { RemoveAllBytes(); }

private:
    PBFileManager();
};

void DescribePBFileManager(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
