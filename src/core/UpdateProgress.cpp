/*
 * Turns the state of the two update parts into one fraction and one line of text, and passes both
 * to the loading screen on each Show.
 */
#include "core/UpdateProgress.h"

#include <cmath>

#include "engine/foundation/Format.h"
#include "ui/loading/GameLoadingView.h"

namespace MMO {

float UpdateProgress::fraction() const {
    // With weights 0.8 and 0.2, finished packages and half the single files give 0.8 + 0.5 * 0.2 =
    // 0.9.
    return pkgUpdatedProg * pkgUpdateProgPercent + singleFilesUpdatedProg * singleFilesUpdateProgPercent;
}

std::string UpdateProgress::text() const {
    const float percent = fraction() * 100;
    if (slienceState) return Tessel::Format("{0:F0}%", {percent});
    return Tessel::Format("{0} {1:F0}%", {updateTips, percent});
}

void UpdateProgress::Show() {
    Vesk::VeskEngine::UI::GameLoadingView::Instance()->SetProgress(fraction(), text());
}

std::string UpdateProgress::KilobyteText(double downloadedBytes, std::int64_t totalBytes) {
    // For 1536 of 10000 bytes this gives "1 / 10KB".
    const auto down = static_cast<std::int64_t>(std::floor(downloadedBytes / 1024));
    const auto total = static_cast<std::int64_t>(std::ceil(static_cast<double>(totalBytes) / 1024));
    return std::to_string(down) + " / " + std::to_string(total) + "KB";
}

}  // namespace MMO
