#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tessel {
class Texture;
class Texture2D;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Utils {

/// File and image helpers for scripts: a cache folder, pictures saved as PNG or JPEG, pictures to
/// and from Base64 text, text appended to a file, folder listings, and reading a file that another
/// writer holds open. Image `type` 1 is JPEG (quality 80), 2 is PNG. Main thread only.
class FileUtils_ex {
public:
    static constexpr std::int32_t TYPE_JPG = 1;
    static constexpr std::int32_t TYPE_PNG = 2;

    /// The persistent data path + "/Cache", fixed at first use.
    static const std::string& cachePath();

    /// A texture of the picture in the file; false and no texture when the file cannot be read or
    /// does not hold a PNG or JPEG picture.
    static bool GetTextureFromFile(const std::string& file, Tessel::Texture2D*& texture);
    /// Writes the picture to cachePath/directory/file; `path` is that path in every case. False for
    /// a texture that is not 2D, a type that is neither 1 nor 2, or a failed write.
    static bool SaveImage(Tessel::Texture* texture, const std::string& directory, const std::string& file,
                          std::int32_t type, std::string& path);
    /// Raises for text that is not Base64 and for bytes that are no picture.
    static Tessel::Texture2D* ConvertStringToTexture2D(const std::string& str);
    /// The empty text for a type that is neither 1 nor 2.
    static std::string ConvertTexture2DToString(Tessel::Texture2D& texture, std::int32_t type);
    /// Makes the folder, appends the text; false, and an error line, on any failure.
    static bool AppendTextFile(const std::string& file, const std::string& content);
    /// The full path of every file directly in the folder; raises when it is no folder.
    static std::vector<std::string> GetFiles(const std::string& directoryPath);
    /// The path's last component; the empty text for a path that is not valid.
    static std::string GetFileName(const std::string& path);
    /// The whole file as text, a byte-order mark honoured; the empty text on any failure.
    static std::string ShareReadFile(const std::string& path);

private:
    static inline std::optional<std::string> _cachePath;
};

void DescribeFileUtils_ex(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Utils
