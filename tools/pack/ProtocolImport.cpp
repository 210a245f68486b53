/*
 * Replaces each protocol definition among a bundle's files with a serialized descriptor set,
 * compiling in memory. One Importer serves the whole call, reading definitions through pointers
 * into the file list and reporting to a collector that keeps a single error. The first definition
 * that fails ends the call with an exception. Other files pass through unchanged, and the result
 * keeps the order of the input.
 */
#include "pack/ProtocolImport.h"

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <map>
#include <set>
#include <string>

namespace VeskPack {

namespace {

namespace pb = google::protobuf;

bool IsDefinition(const std::string& path) {
    return path.size() > 6 && path.compare(path.size() - 6, 6, ".proto") == 0;
}

/// The bundle's own definitions, by path: an import can name nothing outside them.
class BundleSources : public pb::compiler::SourceTree {
public:
    // Stores pointers to the contents, so the list must outlive this object and its definitions
    // must not be moved meanwhile.
    explicit BundleSources(const std::vector<SourceFile>& files) {
        for (const SourceFile& file : files)
            if (IsDefinition(file.path)) _files.emplace(file.path, &file.content);
    }
    pb::io::ZeroCopyInputStream* Open(const std::string& filename) override {
        auto it = _files.find(filename);
        if (it == _files.end()) {
            _lastError = "no definition " + filename + " in this bundle";
            return nullptr;
        }
        return new pb::io::ArrayInputStream(it->second->data(), static_cast<int>(it->second->size()));
    }
    std::string GetLastErrorMessage() override { return _lastError; }

private:
    std::map<std::string, const Tessel::Bytes*> _files;
    std::string _lastError;
};

class FirstError : public pb::compiler::MultiFileErrorCollector {
public:
    void AddError(const std::string& filename, int line, int column, const std::string& message) override {
        if (!error.empty()) return;
        file = filename;
        error = line < 0
                    ? message
                    : "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) + ": " + message;
    }
    std::string file, error;
};

/// Adds `file` after everything it imports, each file once.
void AddWithImports(const pb::FileDescriptor* file, std::set<std::string>& added, pb::FileDescriptorSet& set) {
    // If a imports b and c, and both import d, the set holds d, b, c, a; marking a file before its
    // imports are walked stops the second visit to d.
    if (!added.insert(file->name()).second) return;
    for (int i = 0; i < file->dependency_count(); ++i) AddWithImports(file->dependency(i), added, set);
    file->CopyTo(set.add_file());
}

}  // namespace

std::vector<SourceFile> CompileProtocols(std::vector<SourceFile> files) {
    BundleSources sources(files);
    FirstError errors;
    pb::compiler::Importer importer(&sources, &errors);
    std::vector<SourceFile> out;
    out.reserve(files.size());
    for (SourceFile& file : files) {
        if (!IsDefinition(file.path)) {
            // Moving out only files that are not definitions keeps the pointers held by `sources`
            // valid.
            out.push_back(std::move(file));
            continue;
        }
        if (file.content.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw SourceError(file.path, "the definition is too large");
        const pb::FileDescriptor* compiled = importer.Import(file.path);
        if (!compiled) {
            if (errors.error.empty()) errors.error = sources.GetLastErrorMessage();
            // A fault in an import is reported against the file being compiled, with the import's
            // own name put in front of the message.
            const bool elsewhere = !errors.file.empty() && errors.file != file.path;
            throw SourceError(file.path, (elsewhere ? errors.file + ", " : std::string()) + errors.error);
        }
        pb::FileDescriptorSet set;
        std::set<std::string> added;
        AddWithImports(compiled, added, set);
        std::string bytes;
        set.SerializeToString(&bytes);
        SourceFile made;
        made.path = file.path.substr(0, file.path.size() - 6) + ".pb";
        made.content.assign(bytes.begin(), bytes.end());
        out.push_back(std::move(made));
    }
    return out;
}

}  // namespace VeskPack
