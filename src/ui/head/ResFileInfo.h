#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vesk::VeskEngine::UI {

/// Orders cached files by their last access time, earliest first.
class AccessTimeComparer {
public:
    struct FileRecord {
        std::string name;
        std::int64_t accessTime = 0;  // nanoseconds since the epoch
    };
    int Compare(const FileRecord& x, const FileRecord& y) const {
        return x.accessTime < y.accessTime ? -1 : (x.accessTime > y.accessTime ? 1 : 0);
    }
};

/// The index of a folder of cached files: their names, least recently used first. The index lives
/// in memory and is written to "<folder>/<index folder>/<index file>" only by Save: a 32-bit
/// little-endian count, then each name as a 7-bit length-prefixed UTF-8 string. Names go on to
/// read and delete files, so one that is empty, holds a separator or names a folder (".", "..") is
/// refused wherever it comes from. Main thread only.
class ResFileInfo {
public:
    ResFileInfo(std::string resFileDir, const std::string& resFileInfoDirName, const std::string& resFileInfoName,
                std::int32_t maxFileNum);

    void Save();
    /// Whether the name's file exists; the name becomes the most recently used when it does and
    /// leaves the list when it does not.
    bool CheckFileState(const std::string& name);
    std::optional<std::string> GetCombineFilePath(const std::string& name) const;
    /// As CheckFileState, with the path.
    std::optional<std::string> GetExistFilePath(const std::string& name);
    /// The path a new file of that name goes to; the name becomes the most recently used.
    std::optional<std::string> GetAddFilePath(const std::string& name);
    void AddFileInfo(const std::string& name);
    void DelFileInfo(const std::string& name);
    void DelFileAndInfo(const std::string& name);
    void UpdateFileInfo(const std::string& name);
    /// Deletes every listed file (isAll), or the least recently used beyond the limit; the count
    /// of names removed.
    std::int32_t RemoveFiles(bool isAll);
    void Clean(bool isAll);
    /// Brings the index in line with the folder at start-up: drops names without a file, deletes
    /// the files beyond the limit that were accessed longest ago and lists files it did not name.
    void RealFileClean();

    const std::vector<std::string>& fileList() const { return _resFileList; }
    const std::string& infoPath() const { return _resFileInfoPath; }
    static bool IsSafeName(const std::string& name);

private:
    void Load();
    void Touch(const std::string& name);
    bool RemoveFirst(const std::string& name);

    std::string _resFileDir;
    std::string _resFileInfoDir;
    std::string _resFileInfoPath;
    std::vector<std::string> _resFileList;
    std::int32_t _maxFileNum = 16;
    AccessTimeComparer _tmpATC;
};

}  // namespace Vesk::VeskEngine::UI
