/*
 * Downloads one content level as a routine that advances once per frame. DownloadDLC either
 * re-attaches callbacks to a run of the same level or starts a new run, whose routine collects the
 * files and then starts and polls them one after another. A finished file comes back through
 * OnFileSaved, which records it or ends the run at the first failure. The run token ties the steps
 * together: a callback can kill or restart the run, so it is compared again after calls that may
 * do so.
 */
#include "update/DLCUpdaterVIP.h"

#include "base/CoroutineHelper.h"
#include "engine/reflect/ClassBuilder.h"
#include "update/DLCUpdaterVIPPro.h"

namespace Vesk::VeskEngine::Base {

DLCItem::DLCItem() : DLCRun(_callbacks) {}

void DLCItem::StartDLC(std::int32_t dlc, OnSize onSize, OnDownloaded onDownloaded,
                       OnDownloadProgress onDownloadProgress) {
    Token token = Begin(dlc, std::move(onSize), std::move(onDownloaded), std::move(onDownloadProgress));
    // The routine gets a shared_ptr of its own, so the item lives until the routine returns even
    // if the front drops it. The item must already be owned by a shared_ptr here, or
    // shared_from_this throws.
    CoroutineHelper::Instance().StartCoroutine(Run(shared_from_this(), std::move(token)));
}

Tessel::Routine DLCItem::Run(std::shared_ptr<DLCItem> self, Token token) {
    if (!self->Current(token)) co_return;
    auto& mgr = GameVersionMgr::Instance();
    mgr.CollectNeedToUpdateGameReses(self->_list, self->_size, self->_dlc, self->_dlc == DLCUpdaterVIP::GetMaxDLC());
    self->_count = 0;
    self->_index = -1;
    self->GiveSize();
    self->ReportProgress(self->_count, self->_size);
    while (self->Current(token)) {
        if (self->BeginFrame()) {
            if (self->ReadyForNextFile()) self->NextFile();
            // NextFile may have ended the run, and its onDownloaded may have started another on
            // this item, so the token is compared again before polling.
            if (self->Current(token)) self->PollFile();
        }
        co_await Tessel::NextFrame();
    }
}

void DLCItem::NextFile() {
    ++_index;
    if (_index < static_cast<std::int64_t>(_list.size())) {
        auto entry = _list[static_cast<std::size_t>(_index)];
        const std::string digest = GameVersionMgr::Instance().GetServerVersion(entry->filePath()).value_or("");
        // The callback holds the item weakly, so a file in flight does not keep it alive, and
        // copies the token, so it still names this run after _lock changes.
        StartFile(*entry, digest,
                  [weak = weak_from_this(), token = _lock, entry](std::int32_t result, const std::string& info) {
                      if (auto self = weak.lock()) self->OnFileSaved(token, entry, result, info);
                  });
        return;
    }
    // Reached once the index passes the last file, at once for an empty list. The level is
    // recorded before End, so onDownloaded already finds it set.
    GameVersionMgr::Instance().MarkConfig("dlcVersion", std::to_string(_dlc));
    ReportProgress(_size, _size);
    End<DLCUpdaterVIP>(DLCUpdaterVIP::DLC_DownloadOK);
}

void DLCItem::OnFileSaved(const Token& token, const std::shared_ptr<GameResVerEntry>& entry, std::int32_t result,
                          const std::string& info) {
    if (!Current(token)) return;
    if (result != SWDownloadFile::SWDF_SUCCESS) {
        FileDone();
        LogFailure(DLCUpdaterVIP::simLogRespond(), result, entry->filePath(), info);
        End<DLCUpdaterVIP>(result == SWDownloadFile::SWDF_ERROR_SAVEFAILED  ? 2
                           : result == SWDownloadFile::SWDF_ERROR_MD5FAILED ? 4
                                                                            : 8);
        return;
    }
    GameVersionMgr::Instance().MarkUpdatedDLC(entry->filePath());
    // The table's size is a hint: the total follows what really arrived.
    const std::int64_t got = FileDone();
    const std::int64_t listed = entry->byteSize();
    // With 100 bytes listed and 120 received, _size grows by 20 and _count by 120, so the two
    // still meet at the end.
    if (got != listed) _size += got - listed;
    _count += got;
    if (!_stop) ReportProgress(_count, _size);
}

void DLCUpdaterVIP::DownloadDLC(std::int32_t dlc, DLCRun::OnSize onSize, DLCRun::OnDownloaded onDownloaded,
                                DLCRun::OnDownloadProgress onDownloadProgress) {
    if (auto running = Running(dlc)) {
        running->ReSet(std::move(onSize), std::move(onDownloaded), std::move(onDownloadProgress));
        return;
    }
    NewRun()->StartDLC(dlc, std::move(onSize), std::move(onDownloaded), std::move(onDownloadProgress));
}

void DLCUpdaterVIP::set_simLogRespond(Plugins::Utils::LogRespondData::SimLogRespond value) {
    // Copied to the other front first, because the next line moves the value away.
    DLCUpdaterVIPPro::set_simLogRespond(value);
    _simLogRespond = std::move(value);
}

void DescribeDLCUpdaterVIP(Tessel::TypeRegistry& types) {
    using F = DLCUpdaterVIP;
    types.Class<DLCItem>("Vesk.VeskEngine.Base.DLCItem")
        .Constructor<>()
        .Method<&DLCItem::StartDLC>("StartDLC")
        .Method<&DLCItem::ReSet>("ReSet")
        .Method<&DLCItem::SetSpeedLimit>("SetSpeedLimit")
        .Method<&DLCItem::SetWaitFrame>("SetWaitFrame")
        .Method<&DLCItem::Stop>("Stop")
        .Method<&DLCItem::Continue>("Continue")
        .Method<&DLCItem::Kill>("Kill")
        .Property<&DLCItem::alive>("alive")
        .Property<&DLCItem::dlc>("dlc");
    auto front = types.Class<DLCUpdaterVIP>("Vesk.VeskEngine.Base.DLCUpdaterVIP");
    F::DescribeShared(front);
}

}  // namespace Vesk::VeskEngine::Base
