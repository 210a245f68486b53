#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/foundation/OrderedMap.h"
#include "resources/LoadParam.h"

namespace Vesk::VeskEngine::Base {

/// The merged requests of one path, in arrival order. Shared so that a completion can walk it
/// while a callback clears requests of it.
using RequestList = std::vector<std::shared_ptr<LoadParam>>;

/// What a started task hands to the dispatcher.
struct TaskInfo {
    std::shared_ptr<LoadParam> loadParam;
    bool isUpRICTypeLoad = false;
};

/// The request set of a task taken out for its completion; no list when there was no set.
struct TaskSetInfo {
    bool isNeedCache = false;
    std::shared_ptr<RequestList> reqs;
    void Reset() {
        isNeedCache = false;
        reqs = nullptr;
    }
};

/// Waiting load tasks in three priority queues, and one request set per path with a task, queued
/// or running, so that a path is loaded once however many callers ask for it. A lower queue is
/// served only when every higher one is empty; within a queue, first in, first out. A task whose
/// requests were all cancelled before it started stays queued, dropped, until it reaches the head.
/// Main thread only.
class LoadTaskBatch {
public:
    /// Merges the request into the path's set, or makes the path's task and set.
    void PushTask(const std::shared_ptr<LoadParam>& loadParam, bool isUpRICType = false);
    /// The next task to start, or none.
    std::optional<TaskInfo> PopTask();
    /// The richest type requested of the path so far; RICT_UNDEFINE with an error line without a set.
    RIContentType GetCurUpestRICType(std::string_view resPath) const;
    /// Takes the path's set out.
    TaskSetInfo PopTaskSetState(std::string_view resPath);
    /// Removes that caller's requests from the path's set; their number.
    int CancelTask(const std::string& resPath, const LoadFinished& onLoaded);
    /// Drops a task that has not started and whose every request has this callback; 0 or 1.
    int CancelWaitTask(const std::string& resPath, const LoadFinished& onLoaded);

    /// Whether the path's task, queued or running, is an upgrade of its cached item.
    bool IsUpgrading(std::string_view resPath) const;

    std::size_t taskSetCount() const { return _taskSets.size(); }
    std::size_t queuedCount() const;

private:
    struct TaskState {
        std::shared_ptr<LoadParam> loadParam;
        bool isUpRICTypeLoad = false;
        bool isNeedLoad = true;
        bool isPopTask = false;
    };
    struct TaskSetState {
        std::shared_ptr<TaskState> pTS;
        RIContentType curUpestRICType;
        bool isNeedCache;
        std::shared_ptr<RequestList> reqs;
    };

    std::array<std::deque<std::shared_ptr<TaskState>>, 3> _taskFlow;
    std::unordered_map<std::string, TaskSetState, Tessel::TextHash, std::equal_to<>> _taskSets;
};

}  // namespace Vesk::VeskEngine::Base
