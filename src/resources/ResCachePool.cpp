/*
 * Keeps loaded items in a list in order of adding, with two maps of list iterators to find an
 * entry by path or by item; AddResItem, Erase and ClearAll change the three together. Update
 * drives the sweep: one call marks its start, and later calls run StepClearup, which keeps its
 * place in _curCheck. An item leaves the containers before Destroy is called on it.
 */
#include "resources/ResCachePool.h"

#include <exception>

#include "base/TimeHelper.h"
#include "engine/foundation/Format.h"
#include "resources/ResItem.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

// A sweep under way uses new values from its next step, as Update passes them in each time.
void ResCachePool::SetUpdateParam(float checkTime, int checkDelMaxNum, float checkStepTime, int checkStepNum,
                                  float clearTime) {
    CHECK_TIME = checkTime;
    CHECK_DEL_MAX_NUM = checkDelMaxNum;
    CHECK_STEP_TIME = checkStepTime;
    CHECK_STEP_NUM = checkStepNum;
    CLEAR_TIME = clearTime;
}

std::shared_ptr<ResItem> ResCachePool::RequestResItem(std::string_view resPath) {
    auto item = OnlyGetResItem(resPath);
    if (item) item->RequestUse();
    return item;
}

std::shared_ptr<ResItem> ResCachePool::OnlyGetResItem(std::string_view resPath) const {
    const auto it = _pools.find(resPath);
    return it == _pools.end() ? nullptr : it->second->item;
}

void ResCachePool::AddResItem(const std::string& resPath, const std::shared_ptr<ResItem>& item) {
    if (_pools.contains(resPath)) {
        UpdateLog::Error("AddResItem({0}, {1}) already exsit, not cache", resPath,
                         item && item->res() ? item->res()->name() : std::string());
        return;
    }
    const Entry entry = _listPools.insert(_listPools.end(), {resPath, item});
    _pools.emplace(resPath, entry);
    _byItem.emplace(item.get(), entry);
}

// A sweep walks downward, so its place moves to the next older entry, or the sweep ends when there
// is none. The maps are cleared first, because they are compared with the iterator that the list
// erase invalidates.
void ResCachePool::Erase(Entry entry) {
    if (_curCheck && *_curCheck == entry) {
        if (entry == _listPools.begin()) {
            _curCheck.reset();
            _isInStepClearup = false;
        } else {
            _curCheck = std::prev(entry);
        }
    }
    if (const auto it = _pools.find(entry->resPath); it != _pools.end() && it->second == entry) _pools.erase(it);
    if (const auto it = _byItem.find(entry->item.get()); it != _byItem.end() && it->second == entry) _byItem.erase(it);
    _listPools.erase(entry);
}

void ResCachePool::DestroyEntry(Entry entry) {
    // Out of the cache first: destroying may call back into the manager.
    const auto item = entry->item;
    Erase(entry);
    item->Destroy();
}

std::shared_ptr<ResItem> ResCachePool::RemoveResItem(std::string_view resPath) {
    const auto it = _pools.find(resPath);
    if (it == _pools.end()) {
        UpdateLog::Error("DelResItem({0}) not exsit", resPath);
        return nullptr;
    }
    auto item = it->second->item;
    Erase(it->second);
    return item;
}

std::shared_ptr<ResItem> ResCachePool::RemoveResItem(const std::shared_ptr<ResItem>& ri) {
    if (const auto it = _byItem.find(ri.get()); it != _byItem.end()) Erase(it->second);
    return ri;
}

// An item that was not cached is destroyed here too, since removing by item does nothing when it
// finds no entry.
void ResCachePool::DropIfReleased(const std::shared_ptr<ResItem>& item) {
    if (!item || item->pins() > 0 || !item->TakeDropAsked()) return;
    if (item->refCount() > 0 || item->destroyed()) return;
    RemoveResItem(item);
    item->Destroy();
}

// The comparison is strict: with a request time of 100 and a clearTime of 60, the item stays at
// 160 and may go just after.
bool ResCachePool::Eligible(const ResItem& item, float now, float clearTime) {
    return item.refCount() <= 0 && now > item.requestTime() + clearTime;
}

// The call that starts a sweep examines nothing; stepping begins with a later call. At 20 entries
// every 0.3 seconds, 1000 entries take 50 steps, about 15 seconds.
void ResCachePool::Update() {
    const float now = TimeHelper::curRealtime();
    if (_isInStepClearup) {
        if (now > _lastCheckStepTime + CHECK_STEP_TIME) {
            StepClearup(CHECK_STEP_NUM, CHECK_DEL_MAX_NUM, CLEAR_TIME);
            _lastCheckStepTime = now;
        }
    } else if (now > _lastCheckTime + CHECK_TIME) {
        _isInStepClearup = true;
        _lastCheckStepTime = 0;
        _curCheck.reset();
        _lastCheckTime = now;
    }
}

// With stepNum 20 and clearNum 10, ten destroyed entries in a row end the step at the eleventh,
// which is not examined yet and becomes _curCheck.
void ResCachePool::StepClearup(int stepNum, int clearNum, float clearTime) {
    if (_listPools.empty()) {
        _isInStepClearup = false;
        return;
    }
    const float now = TimeHelper::curRealtime();
    Entry it = _curCheck ? *_curCheck : std::prev(_listPools.end());
    _curCheck.reset();
    int examined = 0, destroyed = 0;
    // Walking from newer to older entries, so that taking one out never skips another.
    while (examined < stepNum) {
        if (destroyed >= clearNum) break;  // the next step starts at this entry
        const bool last = it == _listPools.begin();
        const Entry below = last ? it : std::prev(it);
        if (Eligible(*it->item, now, clearTime)) {
            DestroyEntry(it);
            ++destroyed;
        }
        ++examined;
        if (last) {
            _isInStepClearup = false;
            return;
        }
        it = below;
    }
    _curCheck = it;
}

void ResCachePool::Clearup() {
    DestroyFromNewest(true, 0, 0);
}

void ResCachePool::Clearup(int clearNum, float clearTime) {
    DestroyFromNewest(false, clearNum, clearTime);
}

// Only destroyed items count towards clearNum, so held or recent ones are passed over until the
// oldest entry. A clearNum of 0 destroys nothing unless `all` is set.
void ResCachePool::DestroyFromNewest(bool all, int clearNum, float clearTime) {
    if (_listPools.empty()) return;
    const float now = TimeHelper::curRealtime();
    Entry it = std::prev(_listPools.end());
    for (int count = 0; all || count < clearNum;) {
        const bool first = it == _listPools.begin();
        const Entry below = first ? it : std::prev(it);
        if (all ? it->item->refCount() <= 0 : Eligible(*it->item, now, clearTime)) {
            DestroyEntry(it);
            ++count;
        }
        if (first) return;
        it = below;
    }
}

// The list is moved out first, so code called by Destroy finds an empty cache and can add entries
// without disturbing the loop.
void ResCachePool::ClearAll() {
    auto list = std::exchange(_listPools, {});
    _pools.clear();
    _byItem.clear();
    _curCheck.reset();
    _isInStepClearup = false;
    for (const auto& entry : list) entry.item->Destroy();
}

// After an exception, the lines gathered so far are still logged and returned.
std::string ResCachePool::LogPoolState() {
    std::string text;
    try {
        for (const auto& entry : _listPools) {
            const ResItem& item = *entry.item;
            std::string name;
            if (auto* basic = item.basicRes()) {
                name = basic->name();
            } else if (auto* res = item.res()) {
                name = res->name();
            }
            text += Tessel::Format("\n{0}\t({1:000}/{2})", {name, item.refCount(), item.requestTime()});
        }
    } catch (const std::exception& e) {
        UpdateLog::Error("LogPoolState Error ({0})", e.what());
    }
    UpdateLog::Info("{0}", text);
    return text;
}

}  // namespace Vesk::VeskEngine::Base
