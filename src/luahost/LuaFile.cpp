#include "luahost/LuaFile.h"

#include <exception>

#include "base/CoroutineHelper.h"
#include "base/VLogger.h"
#include "engine/assets/Assets.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/foundation/Utf8.h"
#include "engine/reflect/ClassBuilder.h"
#include "luahost/XorCode.h"
#include "platform/FileUtils.h"
#include "platform/SimpleLoader.h"

namespace Vesk::VeskEngine::Utils {

using Plugins::Utils::FileUtils;
using Tessel::Bytes;

namespace {

void CheckUtf8(const std::string& text) {
    if (Tessel::EncodeUtf8(Tessel::DecodeUtf8(text)) != text)
        throw Tessel::ArgumentError("the text is not valid UTF-8 and cannot be written");
}

std::size_t CountOf(std::int32_t count) {
    if (count < 0) throw Tessel::ArgumentError("the count must not be negative, not " + std::to_string(count));
    return static_cast<std::size_t>(count);
}

/// A resource path gets the bundle extension when it has no point at all, as resource paths do.
std::string BundlePathOf(const std::string& path) {
    return path.find('.') == std::string::npos ? path + ".ab" : path;
}

Tessel::Delegate<void()> LoadFromFiles(const std::string& path, const LuaFile::ResourceLoaded& done) {
    auto onLoaded = Plugins::Utils::SimpleLoader::OnLoadFinished::From(
        [done](const Plugins::Utils::SimpleLoader::LoadedObject& loaded) {
            const auto* object = std::get_if<Tessel::Ref<Tessel::Object>>(&loaded);
            Tessel::Object* asset = object ? object->Get() : nullptr;
            done(asset);
            // The file's bytes were copied; the asset that this load made has no other holder.
            if (asset) Tessel::Assets::UnloadAsset(asset);
        });
    auto& host = Base::CoroutineHelper::Instance();
    Tessel::RoutineHandle handle =
        host.StartCoroutine(Plugins::Utils::SimpleLoader::Load(BundlePathOf(path), onLoaded, {}, true));
    return Tessel::Delegate<void()>::From([handle] { Base::CoroutineHelper::Instance().StopCoroutine(handle); });
}

}  // namespace

// Reader ------------------------------------------------------------------------------------------------

Tessel::BinaryReader& LuaFile::LuaReader::Open() {
    if (_closed) throw Tessel::Error("the reader is closed: ReadDone was called");
    return _br;
}

bool LuaFile::LuaReader::fileOver() const {
    return _closed || _br.AtEnd();
}

Bytes LuaFile::LuaReader::ReadBytes(std::int32_t count) {
    return Open().ReadBytes(CountOf(count));
}

std::string LuaFile::LuaReader::ReadChars(std::int32_t count) {
    return Open().ReadChars(CountOf(count));
}

void LuaFile::LuaReader::ReadDone() {
    _closed = true;
    _ms.clear();
    _ms.shrink_to_fit();
    _br = Tessel::BinaryReader(_ms);
}

// Writer ------------------------------------------------------------------------------------------------

LuaFile::LuaWriter::LuaWriter(std::optional<std::string> fileName, bool secret, std::int32_t key, std::int32_t num)
    : _fileName(std::move(fileName)), _secret(secret), _key(key), _num(num) {
    if (_secret && _num < 1) throw Tessel::ArgumentError("num must be at least 1, not " + std::to_string(_num));
}

Tessel::BinaryWriter& LuaFile::LuaWriter::Open() {
    if (_closed) throw Tessel::Error("the writer is closed: WriteDone was called");
    return _bw;
}

void LuaFile::LuaWriter::WriteChar(std::int32_t value) {
    if (value < 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        throw Tessel::ArgumentError("the code point " + std::to_string(value) + " cannot be written in UTF-8");
    Open().WriteChar(static_cast<char32_t>(value));
}

void LuaFile::LuaWriter::WriteChars(const std::string& value) {
    auto& w = Open();
    CheckUtf8(value);
    w.WriteBytes(Tessel::AsBytes(value));
}

void LuaFile::LuaWriter::WriteString(const std::string& value) {
    auto& w = Open();
    CheckUtf8(value);
    w.WriteString(value);
}

bool LuaFile::LuaWriter::WriteDone(Bytes& bytes) {
    bytes = Open().Take();
    if (_secret) bytes = XorCode::Encode(bytes, _key, _num);
    _closed = true;
    if (!_fileName) return true;
    return FileUtils::CreateBinFile(*_fileName, bytes);
}

// Asynchronous loads ------------------------------------------------------------------------------------

LuaFile::FileParam::FileParam(std::string file, LuaFileCallBack callback, std::int32_t key, std::int32_t num,
                              bool secret)
    : _file(std::move(file)), _callback(std::move(callback)), _key(key), _num(num), _secret(secret) {
    if (_secret && _num < 1) throw Tessel::ArgumentError("num must be at least 1, not " + std::to_string(_num));
}

void LuaFile::FileParam::Start() {
    _loading = true;
    ResourceLoaded done(shared_from_this(), &FileParam::OnLoaded);
    Tessel::Delegate<void()> cancel =
        _resourceLoader ? _resourceLoader(_file, std::move(done)) : LoadFromFiles(_file, done);
    // A loader may answer inside the call; then there is nothing left to cancel.
    if (_loading) _cancel = std::move(cancel);
}

void LuaFile::FileParam::OnLoaded(Tessel::Object* resource) {
    if (!_loading) return;
    _loading = false;
    _cancel = nullptr;
    std::shared_ptr<LuaReader> reader;
    if (auto* text = dynamic_cast<Tessel::TextAsset*>(resource)) {
        try {
            reader = std::make_shared<LuaReader>(_secret ? XorCode::Decode(text->bytes(), _key, _num) : text->bytes());
        } catch (const std::exception& e) {
            Base::VLogger::Error(Tessel::Format("LuaFile cannot read {0}: {1}", {_file, e.what()}));
        }
    }
    LuaFileCallBack callback = std::move(_callback);
    _callback = nullptr;
    if (!callback) return;
    try {
        callback(reader);
    } catch (const std::exception& e) {
        Base::VLogger::Error(Tessel::Format("LuaFile callback of {0} failed: {1}", {_file, e.what()}));
    }
}

void LuaFile::FileParam::Dispose() {
    _callback = nullptr;
    if (!_loading) return;
    _loading = false;
    Tessel::Delegate<void()> cancel = std::move(_cancel);
    _cancel = nullptr;
    if (cancel) cancel();
}

// Entry points ------------------------------------------------------------------------------------------

void LuaFile::SetResourceLoader(ResourceLoader loader) {
    _resourceLoader = std::move(loader);
}

std::shared_ptr<LuaFile::LuaReader> LuaFile::ReadFromData(const Bytes& bytes) {
    return std::make_shared<LuaReader>(bytes);
}

std::shared_ptr<LuaFile::LuaReader> LuaFile::ReadFromFile(const std::string& fileName) {
    auto bytes = FileUtils::ReadBinFromFile(fileName);
    if (!bytes) return nullptr;
    return std::make_shared<LuaReader>(std::move(*bytes));
}

std::shared_ptr<LuaFile::LuaReader> LuaFile::ReadSecretFromFile(const std::string& fileName, std::int32_t key,
                                                                std::int32_t num) {
    auto bytes = FileUtils::ReadBinFromFile(fileName);
    if (!bytes) return nullptr;
    return std::make_shared<LuaReader>(XorCode::Decode(*bytes, key, num));
}

std::shared_ptr<LuaFile::FileParam> LuaFile::LoadFromFile(const std::string& fileName, LuaFileCallBack callback) {
    auto param = std::make_shared<FileParam>(fileName, std::move(callback), 0, 1, false);
    param->Start();
    return param;
}

std::shared_ptr<LuaFile::FileParam> LuaFile::LoadSecretFromFile(const std::string& fileName, LuaFileCallBack callback,
                                                                std::int32_t key, std::int32_t num) {
    auto param = std::make_shared<FileParam>(fileName, std::move(callback), key, num, true);
    param->Start();
    return param;
}

std::shared_ptr<LuaFile::LuaWriter> LuaFile::WriteToFile(const std::optional<std::string>& fileName) {
    return std::make_shared<LuaWriter>(fileName, false, 0, 1);
}

std::shared_ptr<LuaFile::LuaWriter> LuaFile::WriteSecretToFile(const std::optional<std::string>& fileName,
                                                               std::int32_t key, std::int32_t num) {
    return std::make_shared<LuaWriter>(fileName, true, key, num);
}

bool LuaFile::Exists(const std::string& path) {
    return FileUtils::IsFileExists(path);
}

void DescribeLuaFile(Tessel::TypeRegistry& types) {
    using R = LuaFile::LuaReader;
    types.Class<R>("Vesk.VeskEngine.Utils.LuaFile.LuaReader")
        .Property<&R::fileOver>("fileOver")
        .Method<&R::ReadByte>("ReadByte")
        .Method<&R::ReadBytes>("ReadBytes")
        .Method<&R::ReadShort>("ReadShort")
        .Method<&R::ReadUShort>("ReadUShort")
        .Method<&R::ReadInt>("ReadInt")
        .Method<&R::ReadUInt>("ReadUInt")
        .Method<&R::ReadFloat>("ReadFloat")
        .Method<&R::ReadDouble>("ReadDouble")
        .Method<&R::ReadBool>("ReadBool")
        .Method<&R::ReadChar>("ReadChar")
        .Method<&R::ReadChars>("ReadChars")
        .Method<&R::ReadString>("ReadString")
        .Method<&R::ReadDone>("ReadDone");

    using W = LuaFile::LuaWriter;
    types.Class<W>("Vesk.VeskEngine.Utils.LuaFile.LuaWriter")
        .Method<&W::WriteByte>("WriteByte")
        .Method<&W::WriteBytes>("WriteBytes")
        .Method<&W::WriteShort>("WriteShort")
        .Method<&W::WriteUShort>("WriteUShort")
        .Method<&W::WriteInt>("WriteInt")
        .Method<&W::WriteUInt>("WriteUInt")
        .Method<&W::WriteFloat>("WriteFloat")
        .Method<&W::WriteDouble>("WriteDouble")
        .Method<&W::WriteBool>("WriteBool")
        .Method<&W::WriteChar>("WriteChar")
        .Method<&W::WriteChars>("WriteChars")
        .Method<&W::WriteString>("WriteString")
        .Method<&W::WriteDone>("WriteDone");

    types.Class<LuaFile::FileParam>("Vesk.VeskEngine.Utils.LuaFile.FileParam")
        .Method<&LuaFile::FileParam::Dispose>("Dispose");

    types.Class<LuaFile>("Vesk.VeskEngine.Utils.LuaFile")
        .Function<&LuaFile::ReadFromData>("ReadFromData")
        .Function<&LuaFile::ReadFromFile>("ReadFromFile")
        .Function<&LuaFile::ReadSecretFromFile>("ReadSecretFromFile")
        .Function<&LuaFile::LoadFromFile>("LoadFromFile")
        .Function<&LuaFile::LoadSecretFromFile>("LoadSecretFromFile")
        .Function<&LuaFile::WriteToFile>("WriteToFile")
        .Function<&LuaFile::WriteSecretToFile>("WriteSecretToFile")
        .Function<&LuaFile::Exists>("Exists");
}

}  // namespace Vesk::VeskEngine::Utils
