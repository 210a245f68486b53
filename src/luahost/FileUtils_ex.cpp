#include "luahost/FileUtils_ex.h"

#include <nettle/base64.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/VLogger.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Texture.h"
#include "platform/FileUtils.h"
#include "platform/PlatformPaths.h"

namespace Vesk::VeskEngine::Utils {

namespace fs = std::filesystem;
using Plugins::Utils::FileUtils;
using Tessel::Texture2D;

namespace {

std::string EncodeBase64(Tessel::ByteSpan bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(reinterpret_cast<char*>(out.data()), bytes.size(), bytes.data());
    return out;
}

Tessel::Bytes DecodeBase64(const std::string& text) {
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    Tessel::Bytes out(BASE64_DECODE_LENGTH(text.size()));
    std::size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), text.size(), text.data()) || !base64_decode_final(&ctx))
        throw Tessel::DataError("the text is not Base64");
    out.resize(length);
    return out;
}

std::vector<std::uint8_t> Encode(const Texture2D& texture, std::int32_t type) {
    return type == FileUtils_ex::TYPE_JPG ? texture.EncodeToJPG(80) : texture.EncodeToPNG();
}

}  // namespace

const std::string& FileUtils_ex::cachePath() {
    if (!_cachePath) _cachePath = Plugins::PlatformPaths::PersistentDataPath() + "/Cache";
    return *_cachePath;
}

bool FileUtils_ex::GetTextureFromFile(const std::string& file, Texture2D*& texture) {
    texture = nullptr;
    const auto bytes = FileUtils::ReadBinFromFile(file);
    if (!bytes) return false;
    try {
        texture = Texture2D::FromImage(*bytes);
    } catch (const std::exception& e) {
        Base::VLogger::Warning(Tessel::Format("GetTextureFromFile cannot decode {0}: {1}", {file, e.what()}));
        return false;
    }
    return true;
}

bool FileUtils_ex::SaveImage(Tessel::Texture* texture, const std::string& directory, const std::string& file,
                             std::int32_t type, std::string& path) {
    path = cachePath() + "/" + directory + "/" + file;
    auto* picture = dynamic_cast<Texture2D*>(texture);
    if (!picture || (type != TYPE_JPG && type != TYPE_PNG)) return false;
    return FileUtils::CreateBinFile(path, Encode(*picture, type));
}

Texture2D* FileUtils_ex::ConvertStringToTexture2D(const std::string& str) {
    return Texture2D::FromImage(DecodeBase64(str));
}

std::string FileUtils_ex::ConvertTexture2DToString(Texture2D& texture, std::int32_t type) {
    if (type != TYPE_JPG && type != TYPE_PNG) return "";
    return EncodeBase64(Encode(texture, type));
}

bool FileUtils_ex::AppendTextFile(const std::string& file, const std::string& content) {
    try {
        const fs::path target(file);
        if (target.has_parent_path()) fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::app);
        if (!out) throw Tessel::Error("the file cannot be opened for appending");
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) throw Tessel::Error("the text cannot be written");
        return true;
    } catch (const std::exception& e) {
        Base::VLogger::Error(Tessel::Format("AppendTextFile Failed, file: {0}({1})", {file, e.what()}));
        return false;
    }
}

std::vector<std::string> FileUtils_ex::GetFiles(const std::string& directoryPath) {
    std::error_code error;
    fs::directory_iterator it(directoryPath, error);
    if (error) throw Tessel::ArgumentError("cannot list " + directoryPath + ": " + error.message());
    std::vector<std::string> files;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) throw Tessel::Error("cannot list " + directoryPath + ": " + error.message());
        if (it->is_regular_file(error)) files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string FileUtils_ex::GetFileName(const std::string& path) {
    if (path.find('\0') != std::string::npos) return "";
    return fs::path(path).filename().string();
}

std::string FileUtils_ex::ShareReadFile(const std::string& path) {
    // Files here are opened without locks, so one that another writer holds open reads as far as
    // it has been written.
    if (!FileUtils::IsFileExists(path)) return "";
    return FileUtils::ReadTxtFromFile(path).value_or("");
}

void DescribeFileUtils_ex(Tessel::TypeRegistry& types) {
    using F = FileUtils_ex;
    types.Class<F>("Vesk.VeskEngine.Utils.FileUtils_ex")
        .StaticProperty<&F::cachePath>("cachePath")
        .Function<[](lua_State* L, const std::string& file, Tessel::LuaRef& texture) {
            Texture2D* made = nullptr;
            const bool ok = F::GetTextureFromFile(file, made);
            Tessel::Lua::PushPointer(L, made);
            texture = Tessel::LuaRef(L, -1);
            lua_pop(L, 1);
            return ok;
        }>("GetTextureFromFile")
        .Function<&F::SaveImage>("SaveImage")
        .Function<&F::ConvertStringToTexture2D>("ConvertStringToTexture2D")
        .Function<&F::ConvertTexture2DToString>("ConvertTexture2DToString")
        .Function<&F::AppendTextFile>("AppendTextFile")
        .Function<&F::GetFiles>("GetFiles")
        .Function<&F::GetFileName>("GetFileName")
        .Function<&F::ShareReadFile>("ShareReadFile");
}

}  // namespace Vesk::VeskEngine::Utils
