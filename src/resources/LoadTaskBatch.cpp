#include "resources/LoadTaskBatch.h"

#include <algorithm>

#include "resources/ResItem.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

void LoadTaskBatch::PushTask(const std::shared_ptr<LoadParam>& loadParam, bool isUpRICType) {
    if (const auto it = _taskSets.find(loadParam->resPath); it != _taskSets.end()) {
        auto& set = it->second;
        set.reqs->push_back(loadParam);
        if (loadParam->ricType > set.curUpestRICType) {
            UpdateLog::Warning("<color=red> {0} need up RICType({1}->{2}) </color>", loadParam->resPath,
                               set.curUpestRICType, loadParam->ricType);
            set.curUpestRICType = loadParam->ricType;
        }
        if (loadParam->isNeedCache) set.isNeedCache = true;
        return;
    }
    auto task = std::make_shared<TaskState>(TaskState{loadParam, isUpRICType});
    auto prior = static_cast<std::size_t>(loadParam->loadPrior);
    if (prior >= _taskFlow.size()) prior = static_cast<std::size_t>(LoadPriority::Low);
    _taskFlow[prior].push_back(task);
    _taskSets.emplace(loadParam->resPath, TaskSetState{task, loadParam->ricType, loadParam->isNeedCache,
                                                       std::make_shared<RequestList>(RequestList{loadParam})});
}

std::optional<TaskInfo> LoadTaskBatch::PopTask() {
    for (auto& queue : _taskFlow) {
        while (!queue.empty()) {
            auto task = std::move(queue.front());
            queue.pop_front();
            if (!task->isNeedLoad) continue;
            task->isPopTask = true;
            return TaskInfo{task->loadParam, task->isUpRICTypeLoad};
        }
    }
    return std::nullopt;
}

std::size_t LoadTaskBatch::queuedCount() const {
    std::size_t count = 0;
    for (const auto& queue : _taskFlow) count += queue.size();
    return count;
}

RIContentType LoadTaskBatch::GetCurUpestRICType(std::string_view resPath) const {
    const auto it = _taskSets.find(resPath);
    if (it != _taskSets.end()) return it->second.curUpestRICType;
    UpdateLog::Error("{0} not exist in TaskSetState!, return RIContentType.RICT_UNDEFINE", resPath);
    return RIContentType::RICT_UNDEFINE;
}

bool LoadTaskBatch::IsUpgrading(std::string_view resPath) const {
    const auto it = _taskSets.find(resPath);
    return it != _taskSets.end() && it->second.pTS && it->second.pTS->isUpRICTypeLoad;
}

TaskSetInfo LoadTaskBatch::PopTaskSetState(std::string_view resPath) {
    const auto it = _taskSets.find(resPath);
    if (it == _taskSets.end()) {
        UpdateLog::Warning("exist not in TaskSet task({0})", resPath);
        return {};
    }
    TaskSetInfo info{it->second.isNeedCache, it->second.reqs};
    _taskSets.erase(it);
    return info;
}

int LoadTaskBatch::CancelTask(const std::string& resPath, const LoadFinished& onLoaded) {
    const auto it = _taskSets.find(resPath);
    if (it == _taskSets.end()) {
        UpdateLog::Warning("CancelTask not in Task!({0}:{1})", resPath, onLoaded.Describe());
        return 0;
    }
    auto& set = it->second;
    if (!set.reqs) {
        UpdateLog::Error("_taskSets Data error!({0}:{1})", resPath, onLoaded.Describe());
        return 0;
    }
    const auto before = static_cast<int>(set.reqs->size());
    const auto removed = static_cast<int>(
        std::erase_if(*set.reqs, [&](const std::shared_ptr<LoadParam>& r) { return r->onLoaded == onLoaded; }));
    if (set.reqs->empty()) {
        set.pTS->isNeedLoad = false;
        // A started upgrade keeps its hold on the item until it completes: an item evicted while
        // its content is set would never report, and its slot would stay busy for good.
        if (!set.pTS->isPopTask) {
            _taskSets.erase(it);
            ResUpRICTLoadHelper::Instance().EndUpRICTLoadTask(resPath);
        }
    }
    if (before == 0 || removed == 0)
        UpdateLog::Warning("CancelTask not in TaskData!({0}:{1} - {2}/{3})", resPath, onLoaded.Describe(), before,
                           removed);
    if (removed >= 2)
        UpdateLog::Warning("CancelTask cancel {0}TaskData!({1}:{2})", removed, resPath, onLoaded.Describe());
    return removed;
}

int LoadTaskBatch::CancelWaitTask(const std::string& resPath, const LoadFinished& onLoaded) {
    const auto it = _taskSets.find(resPath);
    if (it == _taskSets.end() || it->second.pTS->isPopTask) return 0;
    auto& set = it->second;
    if (set.reqs && std::any_of(set.reqs->begin(), set.reqs->end(),
                                [&](const std::shared_ptr<LoadParam>& r) { return !(r->onLoaded == onLoaded); }))
        return 0;
    set.reqs->clear();
    set.pTS->isNeedLoad = false;
    _taskSets.erase(it);
    ResUpRICTLoadHelper::Instance().EndUpRICTLoadTask(resPath);
    return 1;
}

}  // namespace Vesk::VeskEngine::Base
