#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"
#include "engine/reflect/TypeRegistry.h"

namespace Vesk::Plugins::Utils {

/// File and folder operations that never throw for a file-system reason: each failure is logged
/// at error level and reported as false or none. A missing path is no failure for the deletes,
/// the digest and the size. Written files are replaced whole (written beside and renamed), so a
/// failure leaves the old content. Text is UTF-8 without byte-order mark. Takes no lock and holds
/// no state: any thread; concurrent operations on one file are the callers' business.
class FileUtils {
public:
    static constexpr int DELETE_WAITTIME = 10;     // milliseconds between checks of a synchronous delete
    static constexpr int DELETE_WAITTIMES = 1000;  // most checks of a synchronous delete

    static bool IsFileExists(const std::string& filePath);
    static bool IsDirExists(const std::string& dir);
    /// The absolute path of the folder that holds the file, which need not exist.
    static std::optional<std::string> GetFileDir(const std::string& filePath);
    /// Creates the folder and its missing parents.
    static bool CreateDir(const std::string& dir);
    static bool DeleteFile(const std::string& filePath);
    /// Deletes the folder and everything in it; synchronously, waits (up to about 10 s) until the
    /// folder is gone.
    static bool DeleteDir(const std::string& dirPath, bool isSync = true);
    /// Empties the folder and keeps it.
    static bool ClearDir(const std::string& dirPath);
    static bool CreateTxtFile(const std::string& filePath, std::string_view content);
    static bool CreateBinFile(const std::string& filePath, Tessel::ByteSpan content);
    /// The text in UTF-8; a byte-order mark (UTF-8, UTF-16 or UTF-32) selects the encoding and is dropped.
    static std::optional<std::string> ReadTxtFromFile(const std::string& filePath);
    /// Text bytes in UTF-8, read the same way.
    static std::string DecodeText(Tessel::ByteSpan bytes);
    static std::optional<Tessel::Bytes> ReadBinFromFile(const std::string& filePath);
    /// Fails when the source is missing or the destination exists.
    static bool MoveFile(const std::string& srcFilePath, const std::string& dstFilePath);
    /// 32 lowercase hexadecimal digits, or none when there is no file.
    static std::optional<std::string> GenFileMD5(const std::string& filePath);
    /// Bytes, as a float (exact up to 2^24); 0 when there is no file.
    static float GetFileSize(const std::string& filePath);

private:
    static bool DeleteFileWithoutLock(const std::string& filePath);
    static bool DeleteDirWithoutLock(const std::string& dirPath, bool isSync);
    static bool ClearDirWithoutLock(const std::string& dirPath);
    static bool CreateTxtFileWithoutLock(const std::string& filePath, std::string_view content);
    static bool CreateBinFileWithoutLock(const std::string& filePath, Tessel::ByteSpan content);
    static bool MoveFileWithoutLock(const std::string& srcFilePath, const std::string& dstFilePath);
    static std::optional<std::string> GenFileMD5WithoutLock(const std::string& filePath);
    static bool WriteWhole(const char* operation, const std::string& filePath, Tessel::ByteSpan content);
};

void DescribeFileUtils(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Utils
