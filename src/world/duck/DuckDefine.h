#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Game {

/// The tunables and counters of the pooled loader, its load handles and its material handles. Every
/// user reads a field when it uses it, so a change from a script applies to the next decision.
/// `cacheCount` and `loadCount` are kept by the loader; the rest are settings. Main thread only.
class DuckDefine {
public:
    static constexpr std::int32_t ResType_Normal = 1;
    static constexpr std::int32_t ResType_UI = 2;
    /// Released as soon as nobody uses it; its copies are never parked.
    static constexpr std::int32_t ResType_NoCache = 3;
    static constexpr std::int32_t matCache = 5;
    static constexpr std::int32_t emptyCount = 20;  // spare empty objects kept in stock
    static constexpr std::int32_t loopCount = 5;    // shards, one visited per frame
    static constexpr std::int32_t loadNum = 2;      // loads in flight over all shards

    static inline std::string BodyName = "body";
    static inline bool Flash = true;
    static inline std::string FlashShaderName = "Q5/Character/Monster/MonsterSelfLightingVertex";
    static inline std::string FlashName = "_SpecIntensity";

    static inline std::int32_t cacheCount = 0;       // parked copies over all records
    static inline std::int32_t cacheMaxLimit = 100;  // a released copy is parked only below this
    static inline std::int32_t loadCount = 0;        // record loads in flight
    static inline float loadDis = 20;                // world units from the camera's followed point
    static inline float unLoadTime = 1;              // seconds between two sizings of a shard
    static inline std::int32_t effectLayer = 2;      // first child switched off in a new skill-effect copy
    static inline bool minLoad = true;               // a new copy to the first client in range, else the nearest

    /// The destroy budget: the first row i < Rc_Len with cacheCount >= Rc_NumArr[i] gives the visits
    /// to skip between two destroying visits. Rows beyond the end of either array are ignored.
    static inline std::int32_t Rc_Len = 1;
    static inline std::vector<std::int32_t> Rc_NumArr{-1};
    static inline std::vector<std::int32_t> Rc_CountArr{1};
};

void DescribeDuckDefine(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
