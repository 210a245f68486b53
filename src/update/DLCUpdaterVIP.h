#pragma once

#include <cstdint>
#include <memory>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Routine.h"
#include "update/DLCFront.h"
#include "update/DLCRun.h"

namespace Vesk::VeskEngine::Base {

/// One background download of a content level: the files of the level that the local table
/// lacks, one at a time at the speed limit with a gap of frames between starts, each recorded in
/// the local table as it arrives. It stops at the first failed file with 2 (write), 4 (digest)
/// or 8 (download); at the end "dlcVersion" becomes the level and onDownloaded gets 0. Made by
/// the front or by a script (then with no speed limit and no gap). Main thread only.
class DLCItem : public DLCRun, public std::enable_shared_from_this<DLCItem> {
public:
    DLCItem();

    /// Starts a run of level `dlc` on the shared routine host; the callbacks replace those of
    /// every other DLCItem.
    void StartDLC(std::int32_t dlc, OnSize onSize, OnDownloaded onDownloaded, OnDownloadProgress onDownloadProgress);

private:
    static Tessel::Routine Run(std::shared_ptr<DLCItem> self, Token token);
    void NextFile();
    void OnFileSaved(const Token& token, const std::shared_ptr<GameResVerEntry>& entry, std::int32_t result,
                     const std::string& info);

    static inline Callbacks _callbacks;
};

/// The scripts' front of DLCItem: holds at most one run and the settings for new runs.
class DLCUpdaterVIP : public DLCFront<DLCItem> {
public:
    /// Re-attaches the callbacks when level `dlc` is running already; otherwise kills the held
    /// run and starts a new one.
    static void DownloadDLC(std::int32_t dlc, DLCRun::OnSize onSize, DLCRun::OnDownloaded onDownloaded,
                            DLCRun::OnDownloadProgress onDownloadProgress);
    /// Sets the levelled front's delegate too.
    static void set_simLogRespond(Plugins::Utils::LogRespondData::SimLogRespond value);
};

void DescribeDLCUpdaterVIP(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
