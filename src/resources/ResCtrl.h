#pragma once

#include "engine/reflect/TypeRegistry.h"

struct lua_State;

namespace Vesk::VeskEngine::Game {

/// What scripts may do with the resource manager, which they do not see: clean-up, the loader
/// count, the cache's sweep and the purge of temporary downloads. Main thread only.
class ResCtrl {
public:
    /// Asks the engine to unload every asset that nothing references, in the next frame.
    static void UnloadUnusedAssets();
    /// Destroys every unreferenced cached item, then collects the script machine's garbage in full
    /// when called from one.
    static void ClearRes(lua_State* L = nullptr);
    static void SetLoaderCount(int c);
    /// Sweep interval (s), most items destroyed per step, time between steps (s), entries examined
    /// per step, idle time after which an unreferenced item goes (s); unchecked.
    static void SetCacheUpdateParam(float checkTime, int checkDelMaxNum, float checkStepTime, int checkStepNum,
                                    float clearTime);
    /// Deletes every "*.dlt?" file at any depth of the persistent resource root; a download that is
    /// still writing one then ends with nothing.
    static void ClearTMPDownloadFile();
};

void DescribeResCtrl(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
