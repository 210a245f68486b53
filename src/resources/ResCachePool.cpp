#include "resources/ResCachePool.h"

#include <algorithm>
#include <exception>

#include "base/TimeHelper.h"
#include "engine/foundation/Format.h"
#include "resources/ResItem.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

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
    return it == _pools.end() ? nullptr : it->second;
}

void ResCachePool::AddResItem(const std::string& resPath, const std::shared_ptr<ResItem>& item) {
    if (_pools.contains(resPath)) {
        UpdateLog::Error("AddResItem({0}, {1}) already exsit, not cache", resPath,
                         item && item->res() ? item->res()->name() : std::string());
        return;
    }
    _pools.emplace(resPath, item);
    _listPools.push_back({resPath, item});
}

std::shared_ptr<ResItem> ResCachePool::RemoveResItem(std::string_view resPath) {
    const auto it = _pools.find(resPath);
    if (it == _pools.end()) {
        UpdateLog::Error("DelResItem({0}) not exsit", resPath);
        return nullptr;
    }
    auto item = it->second;
    const auto entry =
        std::find_if(_listPools.begin(), _listPools.end(), [&](const auto& e) { return e.item == item; });
    if (entry != _listPools.end()) _listPools.erase(entry);
    _pools.erase(it);
    return item;
}

std::shared_ptr<ResItem> ResCachePool::RemoveResItem(const std::shared_ptr<ResItem>& ri) {
    const auto entry = std::find_if(_listPools.begin(), _listPools.end(), [&](const auto& e) { return e.item == ri; });
    if (entry != _listPools.end()) {
        if (const auto it = _pools.find(entry->resPath); it != _pools.end()) _pools.erase(it);
        _listPools.erase(entry);
    }
    return ri;
}

bool ResCachePool::Eligible(const ResItem& item, float now, float clearTime) {
    return item.refCount() <= 0 && now > item.requestTime() + clearTime;
}

void ResCachePool::DestroyAt(std::size_t index) {
    // Out of both containers first: destroying may call back into the manager.
    auto entry = std::move(_listPools[index]);
    _listPools.erase(_listPools.begin() + static_cast<std::ptrdiff_t>(index));
    if (const auto it = _pools.find(entry.resPath); it != _pools.end() && it->second == entry.item) _pools.erase(it);
    entry.item->Destroy();
}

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
        _curCheckIdx = static_cast<int>(_listPools.size());
        _lastCheckTime = now;
    }
}

void ResCachePool::StepClearup(int stepNum, int clearNum, float clearTime) {
    const int length = static_cast<int>(_listPools.size());
    int start = _curCheckIdx;
    if (start >= length) start = length - 1;
    if (start < 0) {
        _isInStepClearup = false;
        return;
    }
    const float now = TimeHelper::curRealtime();
    int lowest = std::max(0, start - stepNum + 1);
    int destroyed = 0;
    for (int index = start; index >= lowest; --index) {
        if (destroyed >= clearNum) {
            lowest = index + 1;
            break;
        }
        if (index >= static_cast<int>(_listPools.size())) continue;
        if (Eligible(*_listPools[static_cast<std::size_t>(index)].item, now, clearTime)) {
            DestroyAt(static_cast<std::size_t>(index));
            ++destroyed;
        }
    }
    _curCheckIdx = lowest - 1;
    if (_curCheckIdx < 0) _isInStepClearup = false;
}

void ResCachePool::Clearup() {
    for (std::size_t index = _listPools.size(); index-- > 0;) {
        if (index >= _listPools.size()) continue;
        if (_listPools[index].item->refCount() <= 0) DestroyAt(index);
    }
}

void ResCachePool::Clearup(int clearNum, float clearTime) {
    const float now = TimeHelper::curRealtime();
    std::size_t index = _listPools.size();
    for (int count = 0; count < clearNum; ++count) {
        while (index > 0 && !Eligible(*_listPools[index - 1].item, now, clearTime)) --index;
        if (index == 0) return;
        DestroyAt(--index);
        index = std::min(index, _listPools.size());
    }
}

void ResCachePool::ClearAll() {
    auto list = std::exchange(_listPools, {});
    _pools.clear();
    for (const auto& entry : list) entry.item->Destroy();
}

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
