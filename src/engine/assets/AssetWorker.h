#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Tessel {

/// The thread that reads and decodes for asynchronous loads, and the main-thread side that finishes
/// them. A job's work runs on the worker; its finish runs on the main thread at the start of a later
/// frame (before updates and routines), in the order the jobs were given. On the fixed-step clock the
/// frame after a job was given waits for its work, so that a local asynchronous load always ends in
/// the next frame. Give jobs from the main thread only.
class AssetWorker {
public:
    static AssetWorker& Instance();

    /// `work` runs on the worker and returns the error text, empty for success; whatever it raises
    /// becomes that text. `finish` gets the text on the main thread.
    void Submit(std::function<std::string()> work, std::function<void(const std::string& error)> finish);

    /// Finishes the jobs whose work is done (on the fixed step: every job given before this frame).
    /// The frame loop calls it; tests may too.
    void Pump();

    ~AssetWorker();
    AssetWorker(const AssetWorker&) = delete;
    AssetWorker& operator=(const AssetWorker&) = delete;

private:
    AssetWorker();
    /// Finishes the oldest job; false when its work is not done and `wait` is not set.
    bool FinishFront(bool wait);
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace Tessel
