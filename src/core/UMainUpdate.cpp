// The in-game resource update: update packages first, then single files, with one progress bar.

#include <filesystem>
#include <memory>

#include "base/VLogger.h"
#include "core/UMain.h"
#include "core/UpdateProgress.h"
#include "platform/BVHelper.h"
#include "platform/BaseNativeProxy.h"
#include "platform/FileUtils.h"
#include "platform/PathUtils.h"
#include "update/DLCUpdaterVIP.h"
#include "update/GameCommPaths.h"
#include "update/GameUpdater.h"
#include "update/GameVersionMgr.h"
#include "world/device/DeviceInfo.h"

namespace MMO {

using Tessel::Routine;
using Vesk::Plugins::Common::BVHelper;
using Vesk::Plugins::Utils::BaseNativeProxy;
using Vesk::Plugins::Utils::FileUtils;
using Vesk::Plugins::Utils::PathUtils;
using Vesk::VeskEngine::Base::DLCUpdaterVIP;
using Vesk::VeskEngine::Base::GameUpdater;
using Vesk::VeskEngine::Base::GameVersionMgr;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::DevBaseConfig;

namespace {

/// Deletes what earlier attempts at the file left: its name followed by ".dlt" and one character,
/// directly in its folder.
void ClearLeftovers(const std::string& filePath) {
    namespace fs = std::filesystem;
    // Clearing is best effort: a file system error is logged and swallowed, so the download that
    // follows still starts.
    try {
        const fs::path full = PathUtils::GetPDResRealFilePath(filePath);
        const fs::path folder = full.parent_path();
        // Iterating over a folder that does not exist would throw, and without a folder there are
        // no leftovers.
        if (!fs::is_directory(folder)) return;
        const std::string prefix = full.filename().string() + ".dlt";
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // For "a.bin" the prefix is "a.bin.dlt", 9 characters long, so "a.bin.dlt0" with 10 is
            // deleted, while "a.bin.dlt" and "a.bin.dlt10" stay.
            if (entry.is_regular_file() && name.size() == prefix.size() + 1 && name.starts_with(prefix))
                FileUtils::DeleteFile(entry.path().string());
        }
    } catch (const std::exception& e) {
        const Tessel::FormatArg argv[] = {filePath, e.what()};
        VLogger::Error("Try to clear {0}*.dlt failed.({1})", argv);
    }
}

/// What the single-file loop shares with its callbacks, which the dialog may run later.
struct SingleFiles {
    GameVersionMgr::ResList filePathList;
    std::int64_t updateTotalByteSize = 0;
    // Counts finished files only. The bytes of the file in progress are added just for display.
    double updatedByteSize = 0;
    bool showTip = false;
    // Cleared by onDownload after the last file, which ends the waiting loop in UpdateGameReses.
    bool loading = true;
    std::size_t index = 0;
    // Called once a frame to drive the current download; it returns the bytes received so far.
    // Empty means that no file is in progress.
    GameUpdater::DownloadUpdate nowLoader;
    std::function<void(std::int32_t)> onDownload;
    std::function<void()> onUpdateResEntryFile;
};

}  // namespace

// Runs as a coroutine: packages are awaited one after another, then single files are driven frame
// by frame. The progress object is shared because the download callbacks hold it too.
Routine UMain::UpdateGameReses() {
    auto& mgr = GameVersionMgr::Instance();
    auto display = std::make_shared<UpdateProgress>();

    GameVersionMgr::PkgList pkgList;
    std::int64_t pkgListSize = 0, pkgTotalSize = 0;
    mgr.CollectUpdatePkgs(pkgList, pkgListSize, pkgTotalSize);
    // What is not left to fetch counts as done, so an interrupted update resumes its bar. With 100
    // MB in total and 30 MB left, 70 MB are done and the package part starts at 0.7, which is 0.7
    // * 0.8 = 0.56 of the whole bar.
    display->pkgDownloadedSize = pkgTotalSize - pkgListSize;
    display->pkgTotalSize = pkgTotalSize;
    if (pkgListSize > 0) {
        display->pkgUpdateProgPercent = 0.8f;
        display->singleFilesUpdateProgPercent = 0.2f;
    }
    display->slienceState = mgr.GetServerConfigValue("slience");
    display->pkgUpdatedProg =
        pkgTotalSize > 0
            ? static_cast<float>(static_cast<double>(display->pkgDownloadedSize) / static_cast<double>(pkgTotalSize))
            : 0;

    for (const auto& pkgEntry : pkgList) {
        // The base for this package's progress, fixed before it starts. It relies on the previous
        // package's onFinished having moved the bar to the end of that package's share.
        const float curPkgProg = display->pkgUpdatedProg;
        const double share =
            pkgTotalSize > 0 ? static_cast<double>(pkgEntry->byteSize()) / static_cast<double>(pkgTotalSize) : 0;
        const std::int64_t byteSize = pkgEntry->byteSize();
        auto onProgress = [display, curPkgProg, share, byteSize](float totalProg, float downloadProg) {
            // The text follows the download alone, while the bar below follows the package's total
            // progress. pkgDownloadedSize still holds only the packages before this one, so the
            // current bytes are added on top.
            display->updateTips = UpdateProgress::KilobyteText(
                static_cast<double>(byteSize) * downloadProg + static_cast<double>(display->pkgDownloadedSize),
                display->pkgTotalSize);
            // Computed from the fixed base, so repeated calls do not add up. With a base of 0.7
            // and a share of 0.2, a total progress of 0.5 gives 0.8.
            display->pkgUpdatedProg = curPkgProg + static_cast<float>(share * totalProg);
            display->Show();
        };
        auto onFinished = [display, curPkgProg, share, byteSize](const std::string&) {
            display->pkgDownloadedSize += byteSize;
            display->updateTips =
                UpdateProgress::KilobyteText(static_cast<double>(display->pkgDownloadedSize), display->pkgTotalSize);
            display->pkgUpdatedProg = curPkgProg + static_cast<float>(share);
            display->Show();
        };
        auto package = GameUpdater::DownloadPkgAndUpdate(pkgEntry->filePath(), onFinished, nullptr, onProgress);
        co_await package;
    }

    auto files = std::make_shared<SingleFiles>();
    // The last argument is true only when the current DLC is also the highest one.
    mgr.CollectNeedToUpdateGameReses(files->filePathList, files->updateTotalByteSize, 0,
                                     DLCUpdaterVIP::GetCurrentDLC() == DLCUpdaterVIP::GetMaxDLC());
    // The limit is 5 * 1024 * 1024 bytes. An update of exactly that size still shows the fixed
    // text; one byte more shows the running kilobyte count.
    files->showTip = files->updateTotalByteSize > 5242880;
    if (!files->filePathList.empty()) {
        // The callbacks are stored inside the state they use, so holding it strongly would form a
        // cycle that is never freed.
        std::weak_ptr<SingleFiles> weak = files;
        auto tipText = [display, weak] {
            auto f = weak.lock();
            return f && f->showTip ? UpdateProgress::KilobyteText(f->updatedByteSize, f->updateTotalByteSize)
                                   : BVHelper::I18NGetContent(std::string("UpdateTips<5M"));
        };
        // Starts, or on a retry restarts, the file at the current index. Leftovers are cleared
        // before each attempt, and the new loader replaces the one before it.
        files->onUpdateResEntryFile = [weak] {
            auto f = weak.lock();
            if (!f || f->index >= f->filePathList.size()) return;
            const std::string filePath = f->filePathList[f->index]->filePath();
            ClearLeftovers(filePath);
            f->nowLoader = GameUpdater::UpdateFile(filePath, f->onDownload);
        };
        files->onDownload = [weak, display, tipText](std::int32_t code) {
            auto f = weak.lock();
            if (!f) return;
            // On failure neither the index nor the byte count moves, so Retry fetches the same
            // file again. The loading flag stays set, which keeps the routine in its loop while
            // the dialog is open.
            if (code != 0) {
                auto retry = BaseNativeProxy::ShowConfirmCallback::FromLambda([weak] {
                    if (auto again = weak.lock()) again->onUpdateResEntryFile();
                });
                BaseNativeProxy::showConfirm(BVHelper::I18NGetContent(std::string("Prompt")),
                                             BVHelper::I18NGetContent(std::string("UpdateFailedInfo2")) + "(531)",
                                             BVHelper::I18NGetContent(std::string("Retry")),
                                             BVHelper::I18NGetContent(std::string("Exit")), retry,
                                             BaseNativeProxy::ShowConfirmCallback(&BaseNativeProxy::exit));
                return;
            }
            // Must come before the index is advanced below, or the size of the next file would be
            // added.
            f->updatedByteSize += f->filePathList[f->index]->byteSize();
            display->singleFilesUpdatedProg =
                f->updateTotalByteSize > 0
                    ? static_cast<float>(f->updatedByteSize / static_cast<double>(f->updateTotalByteSize))
                    : 1;
            display->updateTips = tipText();
            display->Show();
            if (++f->index >= f->filePathList.size()) {
                f->loading = false;
                return;
            }
            // While the application layer downloads a new package, the loop starts the next file
            // once that has ended.
            if (DevBaseConfig::GetIsDowningApk())
                f->nowLoader = nullptr;
            else
                f->onUpdateResEntryFile();
        };
        files->onUpdateResEntryFile();
        while (files->loading) {
            if (files->nowLoader) {
                // Taken before the pump, since a result delivered during the call already adds the
                // file's size. Using the new count would count it twice: 10 MB done plus a 4 MB
                // file would show as 18 instead of 14.
                const double before = files->updatedByteSize;
                // The pump may deliver the result, which moves the index and the count.
                const GameUpdater::DownloadUpdate pump = files->nowLoader;
                // The call goes through a local copy because onDownload may replace or clear
                // nowLoader while it is still running.
                const std::int64_t current = pump();
                // The loading flag is tested again because the pump may just have finished the
                // last file, whose callback has already shown the final state.
                if (files->loading && files->updateTotalByteSize > 0) {
                    display->singleFilesUpdatedProg = static_cast<float>(
                        (before + static_cast<double>(current)) / static_cast<double>(files->updateTotalByteSize));
                    display->updateTips = files->showTip
                                              ? UpdateProgress::KilobyteText(before + static_cast<double>(current),
                                                                             files->updateTotalByteSize)
                                              : BVHelper::I18NGetContent(std::string("UpdateTips<5M"));
                    display->Show();
                }
            } else if (!DevBaseConfig::GetIsDowningApk()) {
                // Reached when onDownload left the loader empty during a package download by the
                // application layer. The index was already advanced, so this starts the next file.
                files->onUpdateResEntryFile();
            }
            co_await Tessel::NextFrame();
        }
        // The callbacks refer to the loop's state weakly; nothing is left waiting on them now.
        files->onDownload = nullptr;
        files->onUpdateResEntryFile = nullptr;
    }

    // Fills the single-file part even when no file needed an update, as the loop above is skipped
    // then.
    display->singleFilesUpdatedProg = 1;
    display->updateTips = BVHelper::I18NGetContent(std::string("UpdateTips"));
    display->Show();
    // Done only after the packages and single files have been gone through, and not while a failed
    // file is still waiting for a retry.
    mgr.UpdateMajorVersion();
    co_await Tessel::NextFrame();
}

}  // namespace MMO
