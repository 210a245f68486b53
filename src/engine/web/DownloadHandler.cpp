/*
 * Takes in the bodies of web requests, either into memory or into a file, and keeps a table of
 * factories that make other handlers by name. A body passes through Begin, Receive and Finish, or
 * ends in Fail. The file handler keeps one open FILE* between these calls, and each of them leaves
 * it either open for the next chunk or closed and null.
 */
#include "engine/web/DownloadHandler.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

namespace {

// Being a local static, the table is built on first use, so a kind can be registered during static
// initialisation. No lock guards it.
std::unordered_map<std::string, DownloadHandler::Factory>& Kinds() {
    static std::unordered_map<std::string, DownloadHandler::Factory> kinds;
    return kinds;
}

}  // namespace

const Bytes& DownloadHandler::data() const {
    static const Bytes none;
    return none;
}

void DownloadHandler::RegisterKind(const std::string& kind, Factory factory) {
    // Registering a kind again replaces its factory.
    Kinds()[kind] = std::move(factory);
}

bool DownloadHandler::HasKind(const std::string& kind) {
    return Kinds().contains(kind);
}

std::shared_ptr<DownloadHandler> DownloadHandler::MakeKind(const std::string& kind, const Params& params) {
    auto it = Kinds().find(kind);
    if (it == Kinds().end()) throw ArgumentError("no download handler of the kind \"" + kind + "\" is registered");
    auto handler = it->second(params);
    // A factory that returns null ends here, so callers get a handler or an exception.
    if (!handler) throw ArgumentError("the download handler kind \"" + kind + "\" made nothing");
    return handler;
}

// In memory ----------------------------------------------------------------------------------------------

void DownloadHandlerBuffer::Begin(std::optional<std::uint64_t> length) {
    _data.clear();
    // A declared length is only a hint: it comes from outside, so it reserves at most a few megabytes.
    constexpr std::uint64_t reserveLimit = 8u << 20;
    // A declared 50 MB reserves 8,388,608 bytes, and the vector grows for the rest as chunks
    // arrive.
    if (length) _data.reserve(static_cast<std::size_t>(std::min(*length, reserveLimit)));
}

void DownloadHandlerBuffer::Receive(ByteSpan chunk) {
    _data.insert(_data.end(), chunk.begin(), chunk.end());
}

// Into a file -------------------------------------------------------------------------------------------

DownloadHandlerFile::~DownloadHandlerFile() {
    Close();
}

void DownloadHandlerFile::Begin(std::optional<std::uint64_t>) {
    // A repeated attempt must let go of the earlier handle first; "wb" then empties the file, so
    // no bytes of that attempt remain.
    Close();
    _file = std::fopen(_path.c_str(), "wb");
    if (!_file) throw Error("cannot write the file " + _path + ": " + std::strerror(errno));
}

void DownloadHandlerFile::Receive(ByteSpan chunk) {
    if (!_file) Begin(std::nullopt);
    if (std::fwrite(chunk.data(), 1, chunk.size(), _file) != chunk.size())
        throw Error("cannot write the file " + _path + ": " + std::strerror(errno));
}

void DownloadHandlerFile::Finish() {
    if (!_file) Begin(std::nullopt);  // an empty body still makes an empty file
    // fwrite may only have filled the stdio buffer, so a full disk can first show in this flush.
    // The result is kept until the file is closed, so that the throw leaves no open handle.
    bool ok = std::fflush(_file) == 0;
    Close();
    if (!ok) throw Error("cannot write the file " + _path);
}

void DownloadHandlerFile::Fail() {
    // The file is closed before it is removed, since Windows does not delete a file that stdio
    // holds open.
    Close();
    if (_removeFileOnAbort) {
        std::error_code ignored;
        std::filesystem::remove(_path, ignored);
    }
}

// Clearing the pointer lets Finish, Fail and the destructor each call this without closing the
// file twice.
void DownloadHandlerFile::Close() {
    if (_file) std::fclose(_file);
    _file = nullptr;
}

void DescribeDownloadHandlers(TypeRegistry& types) {
    types.Class<DownloadHandler>("Tessel.DownloadHandler")
        .Property<&DownloadHandler::isDone>("isDone")
        .Property<&DownloadHandler::data>("data")
        .Property<&DownloadHandler::text>("text")
        .Property<&DownloadHandler::asset>("asset");
    types.Class<DownloadHandlerBuffer>("Tessel.DownloadHandlerBuffer").Base<DownloadHandler>().Constructor<>();
    types.Class<DownloadHandlerFile>("Tessel.DownloadHandlerFile")
        .Base<DownloadHandler>()
        .Constructor<std::string>()
        .Property<&DownloadHandlerFile::path>("path")
        .Property<&DownloadHandlerFile::removeFileOnAbort, &DownloadHandlerFile::set_removeFileOnAbort>(
            "removeFileOnAbort");
}

}  // namespace Tessel
