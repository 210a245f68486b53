#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Vesk::VeskEngine::Base {

/// One line of a game version table. The version is a text compared exactly (case-sensitive): the
/// MD5 of a file, or the major version. Entries are shared between the tables of the version
/// manager and are not changed once made, except through set_version. Line readers log a rejected
/// line at error level and give null. Any thread.
class GameVersionEntry {
public:
    explicit GameVersionEntry(std::string version) : _version(std::move(version)) {}
    virtual ~GameVersionEntry() = default;

    const std::string& version() const { return _version; }
    void set_version(std::string version) { _version = std::move(version); }

    /// The line's text form, without a line end.
    virtual std::string ToVersionStr() const { return {}; }
    virtual bool IsTheSameVersion(std::string_view version) const { return version == _version; }
    /// False for no entry.
    bool IsTheSameVersionWith(const GameVersionEntry* entry) const {
        return entry && entry->IsTheSameVersion(_version);
    }

protected:
    std::string _version;
};

/// "#version,<major>,0,0".
class GameMajorVersion : public GameVersionEntry {
public:
    using GameVersionEntry::GameVersionEntry;

    static std::shared_ptr<GameMajorVersion> CreateFromStr(std::string_view str);
    std::string ToVersionStr() const override;
    /// Appends the line with its line feed.
    void WriteToSW(std::string& sw) const;
};

/// A resource file: "path,md5,byteSize,svnVersion[,resType]". The units digit of resType says how
/// the file is fetched; resType / 10 is the content level it belongs to (0 = the base game).
class GameResVerEntry : public GameVersionEntry {
public:
    static constexpr std::int32_t RT_NULL = 0;
    static constexpr std::int32_t RT_NECESSARY = 1;
    static constexpr std::int32_t RT_DOWNLOAD = 2;
    static constexpr std::int32_t RT_DOWNLOAD_PRELOAD = 3;
    static constexpr std::int32_t RT_DOWNLOAD_NOPD = 4;
    static constexpr std::int32_t RT_DOWNLOAD_NOPD_PRELOAD = 5;
    static constexpr std::int32_t RT_NOTIN_BUTDOWNLOAD = 9;

    GameResVerEntry(std::string filePath, std::string version, std::int32_t byteSize, std::int32_t svnVersion,
                    std::int32_t resType = RT_NECESSARY)
        : GameVersionEntry(std::move(version)),
          _filePath(std::move(filePath)),
          _byteSize(byteSize),
          _svnVersion(svnVersion),
          _resType(resType) {}

    const std::string& filePath() const { return _filePath; }
    std::int32_t byteSize() const { return _byteSize; }
    void set_byteSize(std::int32_t value) { _byteSize = value; }
    std::int32_t svnVersion() const { return _svnVersion; }
    void set_svnVersion(std::int32_t value) { _svnVersion = value; }
    std::int32_t resType() const { return _resType; }

    /// Rejects a path that would lead outside the resource roots, as well as malformed lines.
    static std::shared_ptr<GameResVerEntry> CreateFromStr(std::string_view str);
    std::string ToVersionStr() const override;
    /// Appends the line with its line feed; the type is not written.
    void WriteToSW(std::string& sw) const;
    std::shared_ptr<GameResVerEntry> Clone() const { return std::make_shared<GameResVerEntry>(*this); }

private:
    std::string _filePath;
    std::int32_t _byteSize;
    std::int32_t _svnVersion;
    std::int32_t _resType;
};

/// An update package: "#name,md5,byteSize", with a fourth field in the published table.
class GameUpdatePkgVerEntry : public GameVersionEntry {
public:
    GameUpdatePkgVerEntry(std::string filePath, std::string version, std::int32_t byteSize)
        : GameVersionEntry(std::move(version)), _filePath(std::move(filePath)), _byteSize(byteSize) {}

    const std::string& filePath() const { return _filePath; }
    std::int32_t byteSize() const { return _byteSize; }
    void set_byteSize(std::int32_t value) { _byteSize = value; }

    /// `str` is the whole line, its '#' included.
    static std::shared_ptr<GameUpdatePkgVerEntry> CreateFromStr(std::string_view str);
    std::string ToVersionStr() const override;
    void WriteToSW(std::string& sw) const;
    std::shared_ptr<GameUpdatePkgVerEntry> Clone() const { return std::make_shared<GameUpdatePkgVerEntry>(*this); }

private:
    std::string _filePath;
    std::int32_t _byteSize;
};

}  // namespace Vesk::VeskEngine::Base
