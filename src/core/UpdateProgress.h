#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace MMO {

/// The one progress bar of the in-game resource update: the package part and the single-file part
/// weighted (0.8 and 0.2 while some package is needed, else 0 and 1), with the text beside it.
struct UpdateProgress {
    std::int64_t pkgTotalSize = 0;
    std::int64_t pkgDownloadedSize = 0;
    float pkgUpdatedProg = 0;
    float pkgUpdateProgPercent = 0;
    float singleFilesUpdatedProg = 0;
    float singleFilesUpdateProgPercent = 1;
    /// The published configuration's "slience": present, whatever its value, shows a bare percentage.
    std::optional<std::string> slienceState;
    std::string updateTips;

    float fraction() const;
    /// "37%" when silent, else the tips, a blank and the percentage; rounded to whole percents.
    std::string text() const;
    /// Hands the fraction and the text to the loading screen.
    void Show();

    /// "{downloaded / 1024 rounded down} / {total / 1024 rounded up}KB".
    static std::string KilobyteText(double downloadedBytes, std::int64_t totalBytes);
};

}  // namespace MMO
