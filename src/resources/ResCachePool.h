#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/foundation/OrderedMap.h"

namespace Vesk::VeskEngine::Base {

class ResItem;

/// Loaded items by path. Holds no reference of its own: an item that nobody holds (count 0 or
/// less) and nobody has requested for CLEAR_TIME seconds is destroyed by a sweep. A sweep starts
/// every CHECK_TIME seconds and walks the cache from its newest entry to its oldest, CHECK_STEP_NUM
/// entries per step, a step at most every CHECK_STEP_TIME seconds, destroying at most
/// CHECK_DEL_MAX_NUM items per step, so that no frame pays for all. Between sweeps an update costs
/// two comparisons. Times are TimeHelper.curRealtime. Main thread only.
class ResCachePool {
public:
    struct StrResItemData {
        std::string resPath;
        std::shared_ptr<ResItem> item;
    };

    /// Replaces the five class-wide values, unchecked: a step size or a destroy limit below 1 stalls
    /// the sweep where it stands.
    static void SetUpdateParam(float checkTime, int checkDelMaxNum, float checkStepTime, int checkStepNum,
                               float clearTime);

    /// The cached item after RequestUse (one more reference and a fresh request time, for it and its
    /// dependencies); null when not cached.
    std::shared_ptr<ResItem> RequestResItem(std::string_view resPath);
    /// The cached item, with no side effect.
    std::shared_ptr<ResItem> OnlyGetResItem(std::string_view resPath) const;
    /// Logs an error and keeps the first item when the path is cached already.
    void AddResItem(const std::string& resPath, const std::shared_ptr<ResItem>& item);
    /// Takes the item out without destroying it.
    std::shared_ptr<ResItem> RemoveResItem(std::string_view resPath);
    std::shared_ptr<ResItem> RemoveResItem(const std::shared_ptr<ResItem>& ri);
    /// Once nothing pins the item any more: when DelRes let it go while it was handed out and no
    /// receiver kept it, it leaves the cache and is destroyed.
    void DropIfReleased(const std::shared_ptr<ResItem>& item);

    void Update();
    /// Destroys every unreferenced item now, whatever its age.
    void Clearup();
    /// Destroys up to `clearNum` unreferenced items older than `clearTime` seconds.
    void Clearup(int clearNum, float clearTime);
    /// Destroys every item, referenced or not, and empties the cache.
    void ClearAll();
    /// One line per entry, name, count and request time; also logged at info level.
    std::string LogPoolState();

    std::size_t size() const { return _listPools.size(); }
    bool isInStepClearup() const { return _isInStepClearup; }

    static inline float CHECK_TIME = 30;       // seconds from one sweep's start to the next
    static inline int CHECK_DEL_MAX_NUM = 10;  // items destroyed per step at most
    static inline float CHECK_STEP_TIME = 0.3f;
    static inline int CHECK_STEP_NUM = 20;  // entries examined per step
    static inline float CLEAR_TIME = 60;    // idle seconds after which an unreferenced item goes

private:
    using Entry = std::list<StrResItemData>::iterator;

    void StepClearup(int stepNum, int clearNum, float clearTime);
    /// Every unreferenced item (`all`), or up to `clearNum` of those older than `clearTime`.
    void DestroyFromNewest(bool all, int clearNum, float clearTime);
    /// Takes the entry out of every container; a sweep that was to go on from it goes on below it.
    void Erase(Entry entry);
    /// Takes the entry out, then destroys its item.
    void DestroyEntry(Entry entry);
    static bool Eligible(const ResItem& item, float now, float clearTime);

    // The list keeps the order of adding, which a sweep walks; the maps find an entry at once.
    std::list<StrResItemData> _listPools;
    std::unordered_map<std::string, Entry, Tessel::TextHash, std::equal_to<>> _pools;
    std::unordered_map<const ResItem*, Entry> _byItem;
    float _lastCheckTime = 0;
    bool _isInStepClearup = false;
    float _lastCheckStepTime = 0;
    /// Where the next step starts: the newest entry when none is given.
    std::optional<Entry> _curCheck;
};

}  // namespace Vesk::VeskEngine::Base
