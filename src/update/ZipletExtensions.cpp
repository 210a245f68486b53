/*
 * Unpacks an open archive into a folder in two phases: contents are first written under temporary
 * names beside their targets, then flushed together and renamed into place. ExtractAllEx runs
 * Extract, which lets Stage fill a list of written files and hands that list to Commit even when
 * staging ended early. A failure travels up as false with a message and is logged in ExtractAllEx.
 * GetEntryStrContent is separate: it reads one entry into memory as text and writes no file.
 */
#include "update/ZipletExtensions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "platform/FileUtils.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::FileUtils;

namespace {

/// An entry's content waiting beside its target: written whole, not yet in place.
struct Staged {
    std::string temporary;
    std::string target;
};

// Empty data skips the loop and still leaves an empty file, so an empty entry counts as written.
bool WriteBeside(const std::string& temporary, Tessel::ByteSpan data, std::string& message) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (std::size_t at = 0; ok && at < data.size();) {
        const ssize_t written = ::write(fd, data.data() + at, data.size() - at);
        // A signal that arrives before a byte was taken is no failure; the same range is tried
        // again.
        if (written < 0 && errno == EINTR) continue;
        // A write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round starts
        // at 4 and asks for 6. A result of 0 ends the loop, which could otherwise spin forever.
        ok = written > 0;
        if (ok) at += static_cast<std::size_t>(written);
    }
    if (!ok) message = "cannot write " + temporary + ": " + std::strerror(errno);
    // Closing can report a write error that the writes themselves did not. After an earlier
    // failure the file is still closed, but the first message is kept.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        message = "cannot write " + temporary + ": " + std::strerror(errno);
        ok = false;
    }
    // A failed file never reaches the staged list, so Commit would not remove it.
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

/// Makes the staged contents durable with one flush of the file system, then renames each over
/// its target: every target is then its old or its new content, never a part of one.
bool Commit(const std::string& targetDir, std::vector<Staged>& staged, std::string& message) {
    // Folders are made only for files that get written, so with nothing staged the target folder
    // may not exist to be opened.
    if (staged.empty()) return true;
    const int dir = ::open(targetDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The flush has to come before the renames; otherwise a crash could leave a target's name on
    // content that never reached the disk.
    const bool synced = dir >= 0 && ::syncfs(dir) == 0;
    if (dir >= 0) ::close(dir);
    bool ok = synced;
    if (!synced) message = "cannot flush " + targetDir + ": " + std::strerror(errno);
    // After the first failure the loop only cleans up: if the third of five renames fails, two
    // targets are new and the other three temporaries are removed.
    for (const auto& s : staged) {
        if (ok && ::rename(s.temporary.c_str(), s.target.c_str()) == 0) continue;
        if (ok) message = "cannot replace " + s.target + ": " + std::strerror(errno);
        ok = false;
        ::unlink(s.temporary.c_str());
    }
    staged.clear();
    return ok;
}

// When this returns false or throws, `staged` still holds the files written before that point.
bool Stage(ZipArchive& zip, const std::string& targetDir, const ZipletExtensions::Progress& onProgress,
           const std::unordered_set<std::string>* ignoreFiles, const ZipletExtensions::Check& check,
           std::vector<Staged>& staged, std::string& message) {
    // Ignored files count in the total but not in `done`: with files of 60 and 40 bytes and the
    // second ignored, staging ends at 0.6.
    std::int64_t total = 0;
    if (onProgress) {
        for (std::size_t i = 0; i < zip.size(); ++i)
            if (!zip.entry(i).isDirectory) total += zip.entry(i).compressedSize;
    }
    std::int64_t done = 0;
    std::string madeDir;
    for (std::size_t i = 0; i < zip.size(); ++i) {
        const auto& entry = zip.entry(i);
        // Tested before the refusal, so an ignored entry cannot stop the extraction.
        if (ignoreFiles && ignoreFiles->contains(entry.name)) continue;
        if (auto refusal = ZipArchive::Refusal(entry)) {
            message = *refusal;
            return false;
        }
        // A folder without files leaves nothing on disk, since folders are made from the paths of
        // files.
        if (entry.isDirectory) continue;
        auto data = zip.Read(i, message);
        if (!data) return false;
        if (check) {
            if (auto refusal = check(entry, *data)) {
                message = *refusal;
                return false;
            }
        }
        std::string path = targetDir + "/" + entry.name;
        const std::string dir = path.substr(0, path.rfind('/'));
        // Neighbouring entries of one folder ask for it once.
        if (dir != madeDir) {
            if (!FileUtils::CreateDir(dir)) {
                message = "cannot create the folder of " + path;
                return false;
            }
            madeDir = dir;
        }
        // The suffix is one the start-up purge of temporary downloads knows.
        std::string temporary = path + "." + std::to_string(::getpid()) + "_" + std::to_string(i) + ".dlt4";
        if (!WriteBeside(temporary, *data, message)) return false;
        staged.push_back({std::move(temporary), std::move(path)});
        if (onProgress) {
            done += entry.compressedSize;
            onProgress(static_cast<float>(done) / static_cast<float>(total));
        }
    }
    return true;
}

bool Extract(ZipArchive& zip, const std::string& targetDir, const ZipletExtensions::Progress& onProgress,
             const std::unordered_set<std::string>* ignoreFiles, const ZipletExtensions::Check& check,
             std::string& message) {
    std::vector<Staged> staged;
    bool complete = false;
    try {
        complete = Stage(zip, targetDir, onProgress, ignoreFiles, check, staged, message);
    } catch (const std::exception& e) {  // the progress callback's, or running out of memory
        message = e.what();
    }
    // What was written before a failure still takes its place.
    std::string commitMessage;
    // A message of its own, so a failed commit does not hide why staging stopped.
    const bool committed = Commit(targetDir, staged, commitMessage);
    if (!complete) return false;
    if (!committed) {
        message = commitMessage;
        return false;
    }
    try {
        // This last report follows the renames. If the callback throws here the result is false,
        // although the files are in place.
        if (onProgress) onProgress(1.0f);
    } catch (const std::exception& e) {
        message = e.what();
        return false;
    }
    return true;
}

}  // namespace

bool ZipletExtensions::ExtractAllEx(ZipArchive& zip, const std::string& targetDir, const Progress& onProgress,
                                    const std::unordered_set<std::string>* ignoreFiles, std::string& message,
                                    const Check& check) {
    message.clear();
    if (Extract(zip, targetDir, onProgress, ignoreFiles, check, message)) return true;
    UpdateLog::Error("解压zip出现异常，message: {0}", message);
    return false;
}

std::optional<std::string> ZipletExtensions::GetEntryStrContent(ZipArchive& zip, std::string_view entryName) {
    const auto index = zip.Find(entryName);
    if (!index) return std::nullopt;
    std::string error;
    auto data = zip.Read(*index, error);
    if (!data) {
        UpdateLog::Error("解压zip出现异常，message: {0}", error);
        return std::nullopt;
    }
    // A list saved as UTF-16 or UTF-32 says so with its byte-order mark.
    return Vesk::Plugins::Utils::FileUtils::DecodeText(*data);
}

}  // namespace Vesk::VeskEngine::Base
