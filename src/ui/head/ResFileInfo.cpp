/*
 * Keeps a list of file names in order of use, the front being the next to go and the back the
 * latest used. Looking up or adding a name moves it to the back, and RemoveFiles trims from the
 * front. Paths are built by Combine, which throws on a refused name; its callers catch that, log
 * it and carry on. The constructor loads the stored list, and RealFileClean then squares it with
 * the folder. Changes stay in memory until Save runs.
 */
#include "ui/head/ResFileInfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "base/VLogger.h"
#include "engine/foundation/Binary.h"
#include "engine/foundation/Error.h"
#include "platform/FileUtils.h"

namespace Vesk::VeskEngine::UI {

namespace fs = std::filesystem;
using Base::VLogger;
using Plugins::Utils::FileUtils;
using Tessel::FormatArg;

namespace {

// A file that cannot be examined gets 0 and so sorts as the oldest, first in line for deletion.
// Seconds and nanoseconds become one number: 2 s and 5 ns give 2'000'000'005.
std::int64_t AccessTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<std::int64_t>(info.st_atim.tv_sec) * 1'000'000'000 + info.st_atim.tv_nsec;
}

// The check has to come before the join: a name such as "../x" would lead out of the folder, and
// an absolute one would replace dir altogether.
std::string Combine(const std::string& dir, const std::string& name) {
    if (!ResFileInfo::IsSafeName(name)) throw Tessel::ArgumentError("not a file name: \"" + name + "\"");
    return (fs::path(dir) / name).string();
}

}  // namespace

// Only the whole names "." and ".." are refused, so "a..b" passes. A zero character is refused
// because C file calls would end the path there.
bool ResFileInfo::IsSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

ResFileInfo::ResFileInfo(std::string resFileDir, const std::string& resFileInfoDirName,
                         const std::string& resFileInfoName, std::int32_t maxFileNum)
    // The limit comes from a field scripts may write; below zero it keeps nothing.
    : _resFileDir(std::move(resFileDir)), _maxFileNum(std::max(maxFileNum, 0)) {
    // If either name is refused, _resFileInfoPath stays empty: nothing is loaded, and each Save
    // logs an error instead of writing. The list itself still works in memory.
    try {
        _resFileInfoDir = Combine(_resFileDir, resFileInfoDirName);
        _resFileInfoPath = Combine(_resFileInfoDir, resFileInfoName);
    } catch (const std::exception& e) {
        const FormatArg args[] = {_resFileDir, resFileInfoDirName, resFileInfoName, e.what()};
        VLogger::Error("[ResFileHelper] {0}/{1}/{2} Path Combine error ({3})", args);
        return;
    }
    if (FileUtils::IsFileExists(_resFileInfoPath)) Load();
}

void ResFileInfo::Load() {
    try {
        auto bytes = FileUtils::ReadBinFromFile(_resFileInfoPath);
        if (!bytes) throw Tessel::Error("cannot read the file");
        Tessel::BinaryReader reader(*bytes);
        const std::int32_t count = reader.ReadInt32();
        // The loop would pass over a negative count in silence; throwing gets it logged.
        if (count < 0) throw Tessel::DataError("a negative count of names");
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name = reader.ReadString();
            // The reader is already past the refused name, so the loop can go on with the next
            // one. If a read throws instead, the names listed so far are kept.
            if (!IsSafeName(name)) {
                const FormatArg args[] = {_resFileInfoPath, "refused the name \"" + name + "\""};
                VLogger::Error("[ResFileHelper] Op {0} ResFileInfo failed ({1})", args);
                continue;
            }
            _resFileList.push_back(std::move(name));
        }
    } catch (const std::exception& e) {
        const FormatArg args[] = {_resFileInfoPath, e.what()};
        VLogger::Error("[ResFileHelper] Op {0} ResFileInfo failed ({1})", args);
    }
}

void ResFileInfo::Save() {
    try {
        if (_resFileInfoPath.empty()) throw Tessel::Error("no index path");
        Tessel::BinaryWriter writer;
        writer.WriteInt32(static_cast<std::int32_t>(_resFileList.size()));
        for (const auto& name : _resFileList) writer.WriteString(name);
        // Written beside and renamed, so a reader never sees half an index.
        if (!FileUtils::CreateDir(_resFileInfoDir) || !FileUtils::CreateBinFile(_resFileInfoPath, writer.bytes()))
            throw Tessel::Error("cannot write the file");
    } catch (const std::exception& e) {
        const FormatArg args[] = {_resFileInfoPath, e.what()};
        VLogger::Error("[ResFileHelper] Save {0} ResFileInfo failed ({1})", args);
    }
}

bool ResFileInfo::RemoveFirst(const std::string& name) {
    auto it = std::find(_resFileList.begin(), _resFileList.end(), name);
    if (it == _resFileList.end()) return false;
    _resFileList.erase(it);
    return true;
}

// Removing before appending keeps the name from being listed twice: touching a in [a, b, c] gives
// [b, c, a].
void ResFileInfo::Touch(const std::string& name) {
    RemoveFirst(name);
    _resFileList.push_back(name);
}

std::optional<std::string> ResFileInfo::GetCombineFilePath(const std::string& name) const {
    try {
        return Combine(_resFileDir, name);
    } catch (const std::exception& e) {
        const FormatArg args[] = {name, e.what()};
        VLogger::Error("[ResFileHelper] (GetCombineFilePath) {0} Path Combile error ({1})", args);
        return std::nullopt;
    }
}

std::optional<std::string> ResFileInfo::GetExistFilePath(const std::string& name) {
    auto path = GetCombineFilePath(name);
    if (!path) return std::nullopt;
    // The name comes off before the file is looked for, so a missing file leaves no entry behind.
    // A file that exists but was not listed becomes listed here.
    RemoveFirst(name);
    if (!FileUtils::IsFileExists(*path)) return std::nullopt;
    _resFileList.push_back(name);
    return path;
}

bool ResFileInfo::CheckFileState(const std::string& name) {
    std::string path;
    try {
        path = Combine(_resFileDir, name);
    } catch (const std::exception& e) {
        const FormatArg args[] = {name, e.what()};
        VLogger::Error("[ResFileHelper] (CheckFileState) {0} Path Combile error ({1})", args);
        return false;
    }
    RemoveFirst(name);
    if (!FileUtils::IsFileExists(path)) return false;
    _resFileList.push_back(name);
    return true;
}

// The name is listed before its file exists. The caller must then write the file, or take the name
// back with DelFileInfo.
std::optional<std::string> ResFileInfo::GetAddFilePath(const std::string& name) {
    auto path = GetCombineFilePath(name);
    if (path) Touch(name);
    return path;
}

void ResFileInfo::AddFileInfo(const std::string& name) {
    const bool absent = std::find(_resFileList.begin(), _resFileList.end(), name) == _resFileList.end();
    VLogger::Assert(absent, "AddFileInfo: the name is listed already");
    _resFileList.push_back(name);
}

void ResFileInfo::DelFileInfo(const std::string& name) {
    // The removal itself happens inside the argument, so this call cannot be dropped as a mere
    // check.
    VLogger::Assert(RemoveFirst(name), "DelFileInfo: the name is not listed");
}

void ResFileInfo::DelFileAndInfo(const std::string& name) {
    // The name leaves the list whether or not the file could be deleted; for a refused name no
    // deletion is tried.
    if (auto path = GetCombineFilePath(name)) FileUtils::DeleteFile(*path);
    RemoveFirst(name);
}

void ResFileInfo::UpdateFileInfo(const std::string& name) {
    if (RemoveFirst(name)) {
        _resFileList.push_back(name);
        return;
    }
    const FormatArg args[] = {name};
    VLogger::Warning("[ResFileHelper] (UpdateFileInfo) {0} not exist in list", args);
}

std::int32_t ResFileInfo::RemoveFiles(bool isAll) {
    const auto size = static_cast<std::int64_t>(_resFileList.size());
    // The number of names to take from the front: 18 names with a limit of 16 give 2, so indexes 1
    // and 0 go. Below the limit the result is negative and the loop does not run.
    const std::int64_t n = isAll ? size : size - _maxFileNum;
    std::int32_t removed = 0;
    // Going from high to low, an erase shifts only entries already dealt with. A name whose file
    // could not be deleted stays listed, so a later call tries it again.
    for (std::int64_t index = n - 1; index >= 0; --index) {
        const std::string name = _resFileList[static_cast<std::size_t>(index)];
        std::string path;
        try {
            path = Combine(_resFileDir, name);
        } catch (const std::exception& e) {
            const FormatArg args[] = {index, name, e.what()};
            VLogger::Error("[ResFileHelper] (curidx:{0}){1} Path Combile error ({2})", args);
            continue;
        }
        if (FileUtils::DeleteFile(path)) {
            _resFileList.erase(_resFileList.begin() + index);
            ++removed;
        }
    }
    return removed;
}

void ResFileInfo::Clean(bool isAll) {
    if (RemoveFiles(isAll) > 0) Save();
}

void ResFileInfo::RealFileClean() {
    bool changed = false;
    // The index is unsigned, so it is tested before being lowered: a size of 3 visits 2, 1 and 0.
    for (std::size_t i = _resFileList.size(); i-- > 0;) {
        const std::string name = _resFileList[i];
        // Stays false when Combine throws, which drops a refused name along with those whose file
        // is gone.
        bool keep = false;
        try {
            keep = FileUtils::IsFileExists(Combine(_resFileDir, name));
        } catch (const std::exception& e) {
            const FormatArg args[] = {_resFileDir, name, e.what()};
            VLogger::Error("[ResFileHelper] (RealFileClean) error, {0}, {1} ({2})", args);
        }
        if (!keep) {
            _resFileList.erase(_resFileList.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }

    std::vector<AccessTimeComparer::FileRecord> files;
    try {
        for (const auto& entry : fs::directory_iterator(_resFileDir)) {
            // Skips folders, among them the one that holds the index, so the index file is neither
            // counted nor deleted as a cached file.
            if (!entry.is_regular_file()) continue;
            const std::string path = entry.path().string();
            files.push_back({entry.path().filename().string(), AccessTime(path)});
        }
    } catch (const std::exception& e) {
        const FormatArg args[] = {_resFileDir, e.what()};
        VLogger::Error("[ResFileHelper] {0} dir is not correct or can't get files({1})", args);
        return;
    }

    // Signed arithmetic lets 10 files under a limit of 16 give -6 rather than wrap to a huge
    // number.
    const auto excess = static_cast<std::int64_t>(files.size()) - _maxFileNum;
    std::vector<AccessTimeComparer::FileRecord> kept;
    if (excess > 0) {
        // The access times on disk decide here, not the order of the list. With 20 files and a
        // limit of 16, positions 0 to 3 are deleted after the sort.
        std::stable_sort(files.begin(), files.end(),
                         [this](const auto& x, const auto& y) { return _tmpATC.Compare(x, y) < 0; });
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (static_cast<std::int64_t>(i) >= excess) {
                kept.push_back(files[i]);
                continue;
            }
            const std::string path = (fs::path(_resFileDir) / files[i].name).string();
            std::error_code error;
            // This form of remove reports through error instead of throwing. It can return false
            // with no error when there was nothing to delete, hence the second message below.
            if (fs::remove(path, error) && !error) {
                RemoveFirst(files[i].name);
                changed = true;
            } else {
                const FormatArg args[] = {path, error ? error.message() : std::string("not deleted")};
                VLogger::Error("[ResFileHelper] Delete {0} error ({1})", args);
                kept.push_back(files[i]);
            }
        }
    } else {
        kept = std::move(files);
    }
    // Names already listed keep their place. The others go to the back and so count as used later
    // than those; they are in access order only if the sort above ran.
    for (const auto& file : kept) {
        if (!IsSafeName(file.name)) continue;
        if (std::find(_resFileList.begin(), _resFileList.end(), file.name) != _resFileList.end()) continue;
        _resFileList.push_back(file.name);
        changed = true;
    }
    if (changed) Save();
}

}  // namespace Vesk::VeskEngine::UI
