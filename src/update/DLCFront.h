#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/reflect/ClassBuilder.h"
#include "platform/ApmSystem.h"
#include "update/DLCRun.h"
#include "update/GameVersionMgr.h"

namespace Vesk::VeskEngine::Base {

/// The class-wide side of a content-level downloader: at most one held run, the settings given to
/// new runs, and the level questions. Each front has state of its own. Main thread only.
template <class Item>
class DLCFront {
public:
    static constexpr std::int32_t DLC_DownloadOK = 0;

    /// "gameVersionNum" of the local table less one when positive, else as read (0 when absent).
    static std::int32_t GetMaxDLC() { return GameVersionMgr::Instance().GetMaxDLC(); }
    /// "dlcVersion" of the local table, 0 when absent or not a number.
    static std::int32_t GetCurrentDLC() { return GameVersionMgr::Instance().GetCurrentDLC(); }

    /// Kills the held run and forgets it; no callback is called.
    static void KillDLC() {
        if (auto item = std::exchange(_item, nullptr)) item->Kill();
    }
    static void Stop() {
        if (_item) _item->Stop();
    }
    static void Continue() {
        if (_item) _item->Continue();
    }

    static const Plugins::Utils::LogRespondData::SimLogRespond& simLogRespond() { return _simLogRespond; }
    static std::int32_t waitFrame() { return _waitFrame; }
    static void set_waitFrame(std::int32_t value) {
        _waitFrame = value;
        if (_item) _item->SetWaitFrame(value);
    }
    /// KB per second.
    static float speedLimit() { return _speedLimit; }
    static void set_speedLimit(float value) {
        _speedLimit = value;
        if (_item) _item->SetSpeedLimit(value);
    }
    /// Seconds between two rewrites of the local table while files are recorded; both fronts share it.
    static std::int32_t minLastTime() { return GameVersionMgr::Instance().minLastTime; }
    static void set_minLastTime(std::int32_t value) { GameVersionMgr::Instance().minLastTime = value; }
    static bool loading() { return _item != nullptr; }
    /// The level to download: the cap when it is set and not above the highest, else the highest.
    static std::int32_t downDLC() {
        const std::int32_t highest = GetMaxDLC();
        return _downDLC != 0 && _downDLC <= highest ? _downDLC : highest;
    }
    static void set_downDLC(std::int32_t value) { _downDLC = value; }
    static std::int32_t DLC_DownloadOKValue() { return DLC_DownloadOK; }

    /// Whether `run` is the held run.
    static bool Holds(const DLCRun* run) { return run && _item.get() == run; }

    /// Describes what both fronts publish alike; `F` is the front.
    template <class F>
    static void DescribeShared(Tessel::ClassBuilder<F>& front) {
        front.template Function<&F::GetMaxDLC>("GetMaxDLC")
            .template Function<&F::GetCurrentDLC>("GetCurrentDLC")
            .template Function<&F::DownloadDLC>("DownloadDLC")
            .template Function<&F::KillDLC>("KillDLC")
            .template Function<&F::Stop>("Stop")
            .template Function<&F::Continue>("Continue")
            .template StaticProperty<&F::simLogRespond, &F::set_simLogRespond>("simLogRespond")
            .template StaticProperty<&F::waitFrame, &F::set_waitFrame>("waitFrame")
            .template StaticProperty<&F::speedLimit, &F::set_speedLimit>("speedLimit")
            .template StaticProperty<&F::minLastTime, &F::set_minLastTime>("minLastTime")
            .template StaticProperty<&F::loading>("loading")
            .template StaticProperty<&F::downDLC, &F::set_downDLC>("downDLC")
            .template StaticProperty<&F::DLC_DownloadOKValue>("DLC_DownloadOK");
    }

protected:
    /// The held run when it is alive at `dlc`, else none, after killing whatever was held.
    static std::shared_ptr<Item> Running(std::int32_t dlc) {
        if (_item && _item->dlc() == dlc && _item->alive()) return _item;
        KillDLC();
        return nullptr;
    }
    /// A new held run with the front's speed limit and frame gap.
    static std::shared_ptr<Item> NewRun() {
        _item = std::make_shared<Item>();
        _item->SetSpeedLimit(_speedLimit);
        _item->SetWaitFrame(_waitFrame);
        return _item;
    }

    static inline Plugins::Utils::LogRespondData::SimLogRespond _simLogRespond;
    static inline std::int32_t _waitFrame = 0;
    static inline float _speedLimit = 512;
    static inline std::shared_ptr<Item> _item;
    static inline std::int32_t _downDLC = 0;
};

}  // namespace Vesk::VeskEngine::Base
