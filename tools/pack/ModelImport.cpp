/*
 * Turns each glTF model among a bundle's sources into files the packer knows: meshes, materials,
 * textures, animation clips and a template that joins them. ImportModels makes one Importer per
 * model. Its Run loads the model through callbacks that see only the bundle's files, gives the
 * nodes their paths, writes the node tree, which pulls in meshes, materials and images as it meets
 * them, and then writes the clips. Geometry is mirrored on x on the way, which also reverses the
 * triangles. ModelTriangles shares the loading but returns only triangles for a navigation mesh.
 * Samplings and warnings reach the packer through ModelNotes.
 */
#include "pack/ModelImport.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/foundation/Maths.h"
#include "engine/render/MeshFormat.h"
#include "pack/NavMeshImport.h"

namespace VeskPack {

namespace {

using Json = nlohmann::ordered_json;
using Tessel::Matrix4x4;
using Tessel::Quaternion;
using Tessel::Vector3;

// The suffix must be given in lower case, since only the text's characters are lowered: "Hero.GLB"
// matches ".glb", but no text would match ".GLB".
bool EndsWith(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool IsModel(const std::string& path) {
    return EndsWith(path, ".gltf") || EndsWith(path, ".glb");
}

/// A name that is safe as one segment of an entry path.
std::string Segment(const std::string& name, const std::string& otherwise) {
    // Each byte outside the list becomes '_' on its own, so "Arm.L/1" gives "Arm_L_1" and no dot
    // or slash is left to form a path or an extension. A result that is empty, or begins or ends
    // with a space, is replaced whole by `otherwise`.
    std::string out;
    for (char c : name)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' ? c : '_';
    if (out.empty() || out.front() == ' ' || out.back() == ' ') out = otherwise;
    return out;
}

/// A relative URI's path with its %XX escapes decoded, as the loader decodes it before reading.
std::string UriDecoded(const std::string& uri) {
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // "%2E%2E" decodes to "..", which is why a URI is decoded before its path is checked. A
        // '%' without two hex digits after it is kept as it stands.
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
            out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

/// Names made unique by a number after a repeat.
struct UniqueNames {
    std::set<std::string> taken;
    std::string Take(const std::string& wanted) {
        std::string name = wanted;
        // Numbers already taken are stepped over: with "Arm" and "Arm_1" present, another "Arm"
        // becomes "Arm_2".
        for (int i = 1; !taken.insert(name).second; ++i) name = wanted + "_" + std::to_string(i);
        return name;
    }
};

/// The bundle's files by path, which are all a model may read; a path that leaves the bundle is none.
struct BundleFiles {
    // Not owned: the vector must outlive this object and stay unchanged while it is in use.
    const std::vector<SourceFile>* files;
    // Entry paths the loader has read. Run takes the image files out again and reports the rest as
    // consumed.
    std::set<std::string> used;

    // Gives a path in the form the bundle's files are named by, or an empty string when it is
    // refused: "a/./b//c.bin" becomes "a/b/c.bin". A ".." segment is refused even where the result
    // would stay inside the bundle, and a ':' rules out drive letters and URI schemes.
    static std::string Normal(const std::string& path) {
        if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
            path.find(':') != std::string::npos)
            return {};
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (start <= path.size()) {
            const auto end = std::min(path.find('/', start), path.size());
            const std::string part = path.substr(start, end - start);
            if (part == "..") return {};
            if (!part.empty() && part != ".") parts.push_back(part);
            start = end + 1;
        }
        std::string out;
        for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
        return out;
    }
    const SourceFile* Find(const std::string& path) const {
        const std::string normal = Normal(path);
        if (normal.empty()) return nullptr;
        for (const SourceFile& f : *files)
            if (f.path == normal) return &f;
        return nullptr;
    }
};

// The loader calls this and the next functions through the table set in Load, with the Importer's
// BundleFiles as `self`, so the model's files come from memory and not from the disk.
bool FileExists(const std::string& path, void* self) {
    return static_cast<BundleFiles*>(self)->Find(path) != nullptr;
}
// The path goes on as it is, so a '~' or '$' in it is just a character of a name.
std::string ExpandFilePath(const std::string& path, void*) {
    return path;
}
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* self) {
    auto* files = static_cast<BundleFiles*>(self);
    const SourceFile* f = files->Find(path);
    if (!f) {
        if (err) *err += "the file " + path + " is not one of the bundle's own files\n";
        return false;
    }
    // Recorded under the file's own path, not the spelling that was asked for, so that it compares
    // equal to the entry paths ImportModels removes.
    files->used.insert(f->path);
    out->assign(f->content.begin(), f->content.end());
    return true;
}
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "a model is never written\n";
    return false;
}
/// Images are kept as the bytes they came as; the player decodes them as textures.
bool KeepImage(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
               int size, void*) {
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

/// glTF's space mirrored on x into ours.
Vector3 Point(const double* v) {
    // (1, 2, 3) becomes (-1, 2, 3). Normals go through here as well as positions.
    return {-static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
Quaternion Turn(const double* q) {
    // A mirror on x keeps turns about the x axis and reverses those about y and z. A quarter turn
    // about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
    return Quaternion(static_cast<float>(q[0]), -static_cast<float>(q[1]), -static_cast<float>(q[2]),
                      static_cast<float>(q[3]));
}
/// A node's 16 matrix numbers, column by column as glTF stores them, in glTF's own space.
glm::mat4 NodeMatrix(const std::vector<double>& numbers) {
    glm::mat4 m(1.0f);
    for (std::size_t i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(numbers.at(i));
    return m;
}
Matrix4x4 Mirror(const Matrix4x4& m) {
    Matrix4x4 s;
    // This relies on a fresh Matrix4x4 being the identity, so that changing one number makes it
    // the mirror. Applied on both sides it goes into glTF's space, applies `m` and comes back: a
    // translation by (1, 2, 3) turns into one by (-1, 2, 3).
    s.m[0][0] = -1;
    return Matrix4x4(s.m * m.m * s.m);
}

// Handles one model, once: either Run or Triangles loads it and walks its nodes, and Run gives its
// collected output away at the end. It keeps references to the source and to the whole file list,
// so both must outlive it and the list must not change meanwhile.
class Importer {
public:
    Importer(const SourceFile& source, const std::vector<SourceFile>& all, ModelNotes* notes = nullptr)
        : _source(source), _files{&all, {}}, _stem(source.path.substr(0, source.path.rfind('.'))), _notes(notes) {}

    std::vector<SourceFile> Run(std::set<std::string>& consumed) {
        Load();
        CheckUris();
        for (const auto& image : _model.images)  // image files stay textures of their own
            if (!image.uri.empty() && image.uri.rfind("data:", 0) != 0) {
                // Loading an image put its file into `used`; left there, it would be deleted along
                // with the buffers. The path is built the same way as in ImageAsset, so both speak
                // of the same entry.
                _files.used.erase(BundleFiles::Normal(JoinDir(UriDecoded(image.uri))));
            }
        const std::string base = _stem.substr(_stem.rfind('/') + 1);
        const std::vector<int> roots = Roots();
        // Paths first: skins and clips name nodes by path below the template's root.
        _paths.assign(_model.nodes.size(), std::string());
        _placed.assign(_model.nodes.size(), false);
        UniqueNames rootNames;
        // This pass also proves that the nodes form a tree of limited depth. NodeJson relies on
        // that, since it recurses without a check of its own.
        for (int r : roots) NamePaths(Node(r), "", rootNames, 0);

        Json tree = {{"name", base}};
        Json children = Json::array();
        for (int r : roots) children.push_back(NodeJson(Node(r), 0));
        // Fills `_clips`, so it has to run before that list is looked at. It needs the node paths
        // as well, because its curves name their targets by path.
        WriteClips();
        Json components = Json::array();
        if (!_clips.empty()) {
            Json clips = Json::array();
            for (const auto& c : _clips) clips.push_back({{"asset", c}});
            components.push_back(
                {{"type", "Tessel.Animation"}, {"fields", {{"clips", clips}, {"clip", {{"asset", _clips.front()}}}}}});
        }
        if (!components.empty()) tree["components"] = components;
        // A scene's own components stand on the root in place of the clips' player: a character
        // model carries an animator that its controller drives.
        if (const Json own = Extras(SceneExtras(), "components"); !own.is_null()) tree["components"] = own;
        tree["children"] = children;
        Emit(_stem + ".template.json", Tessel::ToBytes(tree.dump(1)));
        WarnOfMorphs();
        // Reached only when the whole model was written, as a failure throws before this.
        for (const std::string& used : _files.used) consumed.insert(used);
        return std::move(_out);
    }

    /// The triangles of every mesh of the default scene in our space, each in the area of its
    /// nearest node (itself or above) that `nodeAreas` names, else area 0.
    Tessel::NavMeshBuildSource Triangles(const std::map<std::string, std::uint8_t>& nodeAreas) {
        Load();
        CheckUris();
        Tessel::NavMeshBuildSource out;
        // NamePaths does not run here, so Gather makes the same tree check itself and needs the
        // marks sized and cleared.
        _placed.assign(_model.nodes.size(), false);
        for (int r : Roots()) Gather(Node(r), glm::mat4(1.0f), 0, nodeAreas, out, 0);
        return out;
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const { throw SourceError(_source.path, reason); }

    std::vector<int> Roots() const {
        std::vector<int> roots;
        if (!_model.scenes.empty()) {
            // A default scene that is absent or out of range falls back to the first one.
            // SceneExtras chooses by the same rule; the two must agree, or the root's components
            // would come from another scene than its nodes.
            const int s = _model.defaultScene >= 0 && _model.defaultScene < static_cast<int>(_model.scenes.size())
                              ? _model.defaultScene
                              : 0;
            return _model.scenes[static_cast<std::size_t>(s)].nodes;
        }
        for (std::size_t i = 0; i < _model.nodes.size(); ++i) roots.push_back(static_cast<int>(i));
        return roots;
    }

    /// A node's placement in glTF's own space.
    static glm::mat4 Local(const tinygltf::Node& node) {
        // A matrix replaces the separate parts; glTF gives a node one or the other.
        if (node.matrix.size() == 16) return NodeMatrix(node.matrix);
        glm::mat4 m(1.0f);
        if (node.translation.size() == 3)
            m = glm::translate(m, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
        // glm's quaternion constructor takes w first while glTF stores it last, hence index 3 in
        // front. The steps multiply up to translation * rotation * scale, so a point is scaled,
        // then turned, then moved.
        if (node.rotation.size() == 4)
            m *= glm::mat4_cast(glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                                          static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
        if (node.scale.size() == 3) m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
        return m;
    }

    void Gather(const tinygltf::Node& node, const glm::mat4& parent, std::uint8_t area,
                const std::map<std::string, std::uint8_t>& nodeAreas, Tessel::NavMeshBuildSource& out, int depth) {
        const std::size_t i = IndexOf(node);
        // A node met a second time is shared or closes a cycle. Stopping here keeps the recursion
        // finite, and the depth limit bounds the stack.
        if (depth > 64 || _placed[i]) Fail("its nodes do not make a tree");
        _placed[i] = true;
        // `area` is this call's own copy, so a listed node changes it for itself and its
        // descendants but not for its siblings. With "Water" mapped to 3, a child of Water gets 3
        // too unless its own name is listed.
        if (auto it = nodeAreas.find(node.name); it != nodeAreas.end()) area = it->second;
        const glm::mat4 world = parent * Local(node);
        if (node.mesh >= 0) {
            if (node.mesh >= static_cast<int>(_model.meshes.size())) Fail("names a mesh it does not have");
            for (const tinygltf::Primitive& prim : _model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                // Points and lines have no surface, so they are passed over here, whereas
                // MeshAsset refuses them. A mode of -1 counts as triangles in both places.
                if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
                const int position = Attribute(prim, "POSITION");
                if (position < 0) continue;
                const auto p = Floats(position, 3);
                const std::size_t n = p.size() / 3;
                // Indices start from zero in each primitive, so they are shifted by the vertices
                // gathered before: after 100 vertices, index 2 becomes 102. The range test below
                // therefore uses the unshifted index and `n`.
                const auto base = static_cast<std::uint32_t>(out.vertices.size());
                for (std::size_t v = 0; v < n; ++v) {
                    const glm::vec4 w = world * glm::vec4(p[v * 3], p[v * 3 + 1], p[v * 3 + 2], 1);
                    // Only the finished point is mirrored, because all the transforms that led to
                    // it are in glTF's space.
                    out.vertices.emplace_back(-w.x, w.y, w.z);
                }
                std::vector<std::uint32_t> indices;
                if (prim.indices >= 0)
                    indices = Indices(prim.indices);
                else
                    for (std::size_t v = 0; v < n; ++v) indices.push_back(static_cast<std::uint32_t>(v));
                if (indices.size() % 3) Fail("has a primitive whose indices do not make whole triangles");
                for (std::size_t t = 0; t < indices.size(); t += 3) {
                    if (indices[t] >= n || indices[t + 1] >= n || indices[t + 2] >= n)
                        Fail("has an index past its vertices");
                    // Mirroring turns a triangle over, so corners 0, 1, 2 are stored as 0, 2, 1 to
                    // keep the same side in front.
                    for (std::size_t k : {t, t + 2, t + 1})
                        out.indices.push_back(static_cast<std::int32_t>(base + indices[k]));
                    // One area per triangle: `areas` stays a third as long as `indices`.
                    out.areas.push_back(area);
                }
            }
        }
        for (int c : node.children) Gather(Node(c), world, area, nodeAreas, out, depth + 1);
    }

    void Load() {
        tinygltf::TinyGLTF loader;
        loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &_files});
        loader.SetImageLoader(&KeepImage, nullptr);
        // Fills the `extras_json_string` members that Extras parses. Without it a node's own
        // components and layer would be lost without an error.
        loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
        std::string err, warn;
        // The reader joins relative URIs to this folder before it asks the callbacks for them. It
        // is empty for a model at the top of the bundle.
        const std::string dir = _source.path.find('/') == std::string::npos
                                    ? std::string()
                                    : _source.path.substr(0, _source.path.rfind('/'));
        const auto size = static_cast<unsigned int>(std::min<std::size_t>(_source.content.size(), UINT32_MAX));
        // The URIs are checked before anything is read through them, and the extensions before the
        // reader trips over what it cannot read (compressed geometry has accessors without views).
        const bool binary = EndsWith(_source.path, ".glb");
        const auto doc = Document(binary);
        if (!binary && (doc.is_discarded() || !doc.is_object())) Fail("not a glTF model: not a JSON object");
        if (doc.is_object()) {
            if (auto it = doc.find("extensionsRequired"); it != doc.end()) {
                // The reader skips a list it cannot read, and would then trip over what it needs.
                if (!it->is_array() ||
                    !std::all_of(it->begin(), it->end(), [](const auto& e) { return e.is_string(); }))
                    Fail("has extensionsRequired that is not a list of names: " + it->dump());
                for (const auto& e : *it) CheckExtension(e.get<std::string>());
            }
            CheckSamplerCodes(doc);
            for (const char* list : {"buffers", "images"})
                if (auto it = doc.find(list); it != doc.end() && it->is_array())
                    for (const auto& item : *it)
                        if (item.is_object() && item.contains("uri") && item["uri"].is_string())
                            CheckUri(item["uri"].get<std::string>());
        }
        const bool ok =
            EndsWith(_source.path, ".glb")
                ? loader.LoadBinaryFromMemory(&_model, &err, &warn, _source.content.data(), size, dir)
                : loader.LoadASCIIFromString(&_model, &err, &warn,
                                             reinterpret_cast<const char*>(_source.content.data()), size, dir);
        if (!ok) {
            while (!err.empty() && err.back() == '\n') err.pop_back();
            Fail("not a glTF model that reads: " + (err.empty() ? std::string("no reason given") : err));
        }
    }

    /// The model's JSON: the whole file, or a binary file's first chunk; discarded when it is not
    /// there to be read (the reader then says why).
    nlohmann::json Document(bool binary) const {
        const auto& b = _source.content;
        if (!binary) return nlohmann::json::parse(b.begin(), b.end(), nullptr, false);
        auto word = [&b](std::size_t at) {
            // Assembled by shifts, so the result is little-endian on any machine: the hex bytes 10
            // 01 00 00 give 272. There is no range check here, so callers must know that four
            // bytes exist at `at`.
            return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                   static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
        };
        // A binary glTF has a 12-byte header and then an 8-byte chunk header, so the JSON begins
        // at byte 20 and its length stands at byte 12. The size test must stay first: it guards
        // the calls of `word` and keeps the subtraction from wrapping. In a 100-byte file the
        // length may be 80 at most.
        if (b.size() < 20 || word(0) != 0x46546C67 || word(16) != 0x4E4F534A || word(12) > b.size() - 20)
            return nlohmann::json::value_t::discarded;
        const auto begin = b.begin() + 20;
        return nlohmann::json::parse(begin, begin + word(12), nullptr, false);
    }

    /// The reader takes a sampler's code, or a texture's sampler, that is no whole number (a name, a
    /// fraction, null, one past 32 bits) for one left out, and a sampler below 0 for none: the texture
    /// would pack repeated and filtered as glTF's default, whatever the file says.
    void CheckSamplerCodes(const nlohmann::json& doc) const {
        auto whole = [](const nlohmann::json& v) {
            // `is_number_integer` holds for unsigned numbers too; one past the signed 64-bit range
            // turns negative in `get` and fails here. 10497.0 is refused as a fraction. A whole
            // number that is no known code passes and is left to Sampling.
            return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= INT_MAX;
        };
        if (auto it = doc.find("samplers"); it != doc.end() && it->is_array())
            for (const auto& sampler : *it)
                if (sampler.is_object())
                    for (const std::string member : {"wrapS", "wrapT", "magFilter", "minFilter"})
                        if (auto m = sampler.find(member); m != sampler.end() && !whole(*m))
                            Fail("has a sampler with the unknown " + (member[0] == 'w' ? "wrap mode" : member) + " " +
                                 m->dump());
        if (auto it = doc.find("textures"); it != doc.end() && it->is_array())
            for (const auto& texture : *it)
                if (texture.is_object())
                    if (auto m = texture.find("sampler"); m != texture.end() && !whole(*m))
                        Fail("names a sampler it does not have: " + m->dump());
    }

    /// An extension the model cannot be read without would otherwise leave empty accessors or
    /// textures behind and pack silently wrong; one that only restyles may pass.
    void CheckExtension(const std::string& name) const {
        // Materials are written with unlit shaders in any case, so this extension asks for nothing
        // more. Only the extensions a file requires come here; those it merely lists as used are
        // let through.
        if (name != "KHR_materials_unlit") Fail("needs the extension " + name + ", which is not read");
    }

    void CheckUri(const std::string& uri) const {
        if (uri.rfind("data:", 0) == 0) return;
        const std::string path = UriDecoded(uri);
        // The leading '/' has to be tested before joining: "/x.bin" would become "models//x.bin",
        // which Normal accepts as "models/x.bin".
        if (path.empty() || path.front() == '/' || BundleFiles::Normal(JoinDir(path)).empty())
            Fail("refers to " + uri + ", outside the bundle");
    }
    std::string JoinDir(const std::string& uri) const {
        const auto slash = _source.path.rfind('/');
        return slash == std::string::npos ? uri : _source.path.substr(0, slash + 1) + uri;
    }

    void CheckUris() const {
        // Load checked the raw JSON before reading; this goes over the model as the reader
        // understood it, which is what the importer works from.
        for (const std::string& e : _model.extensionsRequired) CheckExtension(e);
        for (const auto& b : _model.buffers)
            if (!b.uri.empty()) CheckUri(b.uri);
        for (const auto& i : _model.images)
            if (!i.uri.empty()) CheckUri(i.uri);
    }

    const tinygltf::Node& Node(int index) const {
        // Node numbers from the file come through here, so a bad one, such as the -1 of a missing
        // entry, ends in a SourceError rather than an access outside the vector.
        if (index < 0 || index >= static_cast<int>(_model.nodes.size())) Fail("names a node it does not have");
        return _model.nodes[static_cast<std::size_t>(index)];
    }
    std::size_t IndexOf(const tinygltf::Node& node) const {
        // Valid only for a reference into `_model.nodes`, such as Node returns. A copy of a node
        // would give a meaningless index.
        return static_cast<std::size_t>(&node - _model.nodes.data());
    }

    void NamePaths(const tinygltf::Node& node, const std::string& parent, UniqueNames& siblings, int depth) {
        const std::size_t i = IndexOf(node);
        if (depth > 64 || _placed[i]) Fail("its nodes do not make a tree");
        _placed[i] = true;
        // Names have to differ only among siblings. Two roots called "Arm" become "Arm" and
        // "Arm_1", and a child "Hand" of the second gets the path "Arm_1/Hand". An unnamed node 3
        // is called "node3".
        const std::string name = siblings.Take(Segment(node.name, "node" + std::to_string(i)));
        _paths[i] = parent.empty() ? name : parent + "/" + name;
        UniqueNames children;
        for (int c : node.children) NamePaths(Node(c), _paths[i], children, depth + 1);
    }

    Json NodeJson(const tinygltf::Node& node, int depth) {
        const std::size_t i = IndexOf(node);
        const std::string& path = _paths[i];
        // Read back from the path rather than from the node, so that it includes any number added
        // to tell siblings apart.
        Json j = {{"name", path.substr(path.rfind('/') + 1)}};
        Vector3 position, scale{1, 1, 1};
        Quaternion rotation(0, 0, 0, 1);
        if (node.matrix.size() == 16) {
            // Mirrored before it is split, so the parts come out in our space and need no further
            // change of sign. Skew and perspective are split off and dropped. A matrix that cannot
            // be split, such as one with a zero scale, is refused.
            const Matrix4x4 m = Mirror(Matrix4x4(NodeMatrix(node.matrix)));
            glm::vec3 s, t, skew;
            glm::quat q;
            glm::vec4 perspective;
            if (!glm::decompose(m.m, s, q, t, skew, perspective)) Fail("a node's matrix is not a placement");
            position = Vector3(t.x, t.y, t.z);
            scale = Vector3(s.x, s.y, s.z);
            rotation = Quaternion(q);
        } else {
            if (node.translation.size() == 3) position = Point(node.translation.data());
            if (node.rotation.size() == 4) rotation = Turn(node.rotation.data());
            // Sizes along the axes are the same in a mirror, so no sign changes here.
            if (node.scale.size() == 3)
                scale = Vector3(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                                static_cast<float>(node.scale[2]));
        }
        const Vector3 euler = rotation.eulerAngles();
        j["position"] = {position.x, position.y, position.z};
        j["rotation"] = {euler.x, euler.y, euler.z};
        j["scale"] = {scale.x, scale.y, scale.z};

        Json children = Json::array();
        if (node.mesh >= 0) {
            if (node.mesh >= static_cast<int>(_model.meshes.size())) Fail("names a mesh it does not have");
            const tinygltf::Mesh& mesh = _model.meshes[static_cast<std::size_t>(node.mesh)];
            Json components = Json::array();
            for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
                Json parts = MeshComponents(mesh, p, node.skin);
                // A single primitive is drawn by the node itself. With several, each gets a child
                // of its own, "part0", "part1" and so on. These stand before the node's real
                // children and have no entry in `_paths`, as they are not glTF nodes.
                if (mesh.primitives.size() == 1) {
                    components = parts;
                } else {
                    children.push_back({{"name", "part" + std::to_string(p)}, {"components", parts}});
                }
            }
            if (!components.empty()) j["components"] = components;
        }
        for (int c : node.children) children.push_back(NodeJson(Node(c), depth + 1));
        if (!children.empty()) j["children"] = children;
        // A node's own components follow the ones that draw it, and it may name its layer.
        if (const Json own = Extras(node.extras_json_string, "components"); !own.is_null())
            for (const auto& c : own) j["components"].push_back(c);
        if (const Json layer = Extras(node.extras_json_string, "layer"); !layer.is_null()) j["layer"] = layer;
        return j;
    }

    const std::string& SceneExtras() const {
        static const std::string none;
        if (_model.scenes.empty()) return none;
        const int s = _model.defaultScene >= 0 && _model.defaultScene < static_cast<int>(_model.scenes.size())
                          ? _model.defaultScene
                          : 0;
        return _model.scenes[static_cast<std::size_t>(s)].extras_json_string;
    }

    /// A member of a node's or scene's "extras", checked only for its shape: the template reader
    /// refuses what is wrong inside it, naming the member.
    Json Extras(const std::string& extras, const char* member) const {
        // Extras that are absent, do not parse, are not an object or lack the member give null,
        // which callers take as nothing to add.
        if (extras.empty()) return nullptr;
        const Json doc = Json::parse(extras, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains(member)) return nullptr;
        const Json& value = doc[member];
        // A member that is present with the wrong type is an error, and that includes an explicit
        // null. Any member other than "components" is held to be a whole number, so a new one of
        // another type needs its own case here.
        if (std::string_view(member) == "components" ? !value.is_array() : !value.is_number_integer())
            Fail(std::string("has extras whose ") + member + " is not " +
                 (std::string_view(member) == "components" ? "a list" : "a whole number"));
        return value;
    }

    /// The components that draw one primitive.
    Json MeshComponents(const tinygltf::Mesh& mesh, std::size_t p, int skinIndex) {
        const tinygltf::Primitive& prim = mesh.primitives[p];
        const tinygltf::Skin* skin = nullptr;
        if (skinIndex >= 0) {
            if (skinIndex >= static_cast<int>(_model.skins.size())) Fail("names a skin it does not have");
            skin = &_model.skins[static_cast<std::size_t>(skinIndex)];
        }
        const std::string meshName = MeshAsset(mesh, p, skin, skinIndex);
        const Json material = {{"asset", MaterialAsset(prim.material)}};
        if (!skin)
            return Json::array({{{"type", "Tessel.MeshFilter"}, {"fields", {{"mesh", {{"asset", meshName}}}}}},
                                {{"type", "Tessel.MeshRenderer"}, {"fields", {{"sharedMaterial", material}}}}});
        Json bones = Json::array();
        // Kept in the skin's own order, because the bone indices and bind poses stored in the mesh
        // refer to positions in this list.
        for (int joint : skin->joints) bones.push_back({{"object", _paths[IndexOf(Node(joint))]}});
        Json fields = {{"sharedMesh", {{"asset", meshName}}}, {"sharedMaterial", material}, {"bones", bones}};
        if (skin->skeleton >= 0) fields["rootBone"] = {{"object", _paths[IndexOf(Node(skin->skeleton))]}};
        return Json::array({{{"type", "Tessel.SkinnedMeshRenderer"}, {"fields", fields}}});
    }

    /// The floats of an accessor, `width` per element, normalised integers made 0..1.
    std::vector<float> Floats(int index, int width, bool integers = false) const {
        // `integers` turns the scaling off even for an accessor marked as normalised. Joint
        // numbers need that, as they are indices and not fractions.
        const auto values = Values(index, width, !integers);
        std::vector<float> out(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            out[i] = static_cast<float>(values[i]);
            // Floats in the file may be NaN or infinite. Stopping them here means the comparisons
            // and divisions made later start from finite numbers.
            if (!std::isfinite(out[i])) Fail("has an accessor with a number that is not finite");
        }
        return out;
    }

    /// Integer indices of an accessor, as read exactly.
    std::vector<std::uint32_t> Indices(int index) const {
        if (index >= 0 && index < static_cast<int>(_model.accessors.size()) &&
            _model.accessors[static_cast<std::size_t>(index)].componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
            Fail("has indices that are not integers");
        // Read as doubles and not through Floats: 16777217 is exact in a double but would become
        // 16777216 in a float.
        const auto values = Values(index, 1, false);
        std::vector<std::uint32_t> out(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) out[i] = static_cast<std::uint32_t>(values[i]);
        return out;
    }

    /// The numbers of an accessor, `width` per element (doubles hold every integer type exactly),
    /// checked whole against its view and buffer before anything is read or allocated.
    std::vector<double> Values(int index, int width, bool normalise) const {
        if (index < 0 || index >= static_cast<int>(_model.accessors.size())) Fail("names an accessor it does not have");
        const tinygltf::Accessor& a = _model.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) Fail("uses a sparse accessor, which is not read");
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        // The component count must match exactly, so a four-component accessor is refused where
        // three are asked for. The loops below depend on it, as they step through `width` numbers
        // per element.
        if (components != width || size <= 0) Fail("has an accessor of an unexpected type");
        const std::uint64_t count = a.count;
        // This caps an element count taken from the file at 67108864, so that with at most 16
        // numbers each the products below cannot overflow 64 bits.
        if (count > (64u << 20)) Fail("has an accessor too large to hold");
        std::vector<double> out;
        // In glTF an accessor without a buffer view stands for zeros, so there is no buffer to
        // check against.
        if (a.bufferView < 0) {
            out.assign(count * static_cast<std::uint64_t>(width), 0.0);
            return out;
        }
        if (a.bufferView >= static_cast<int>(_model.bufferViews.size())) Fail("names a buffer view it does not have");
        const tinygltf::BufferView& view = _model.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(_model.buffers.size()))
            Fail("names a buffer it does not have");
        const auto& data = _model.buffers[static_cast<std::size_t>(view.buffer)].data;
        const std::uint64_t element = static_cast<std::uint64_t>(components) * static_cast<std::uint64_t>(size);
        // A stride of 0 means the elements are packed tightly: three floats give 12 bytes.
        const std::uint64_t stride = view.byteStride ? view.byteStride : element;
        if (stride > 252) Fail("has a buffer view with a stride over 252 bytes");
        // Each subtraction follows a test that it cannot go below zero. Adding the offset and the
        // length instead could wrap around and let a bad view pass.
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
            Fail("has a buffer view past the end of its buffer");
        // The last element needs only its own bytes and not a full stride: ten elements of 12
        // bytes at a stride of 16 take 9 * 16 + 12 = 156. With a count of 0, `count - 1` would
        // wrap, so an empty accessor skips the test.
        if (count > 0 && (a.byteOffset > view.byteLength ||
                          (count - 1) * stride + element > view.byteLength - a.byteOffset || stride < element))
            Fail("has an accessor past the end of its buffer view");
        out.resize(count * static_cast<std::uint64_t>(width));
        const unsigned char* base = data.data() + view.byteOffset + a.byteOffset;
        for (std::uint64_t e = 0; e < count; ++e)
            for (int c = 0; c < width; ++c) {
                const unsigned char* at = base + e * stride + static_cast<std::uint64_t>(c * size);
                double v = 0;
                switch (a.componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                        float f;
                        // Copied instead of read through a cast pointer, because the offsets in
                        // the file need not align the number.
                        std::memcpy(&f, at, 4);
                        v = f;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        v = *at;
                        break;
                    case TINYGLTF_COMPONENT_TYPE_BYTE:
                        v = static_cast<std::int8_t>(*at);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        std::uint16_t u;
                        std::memcpy(&u, at, 2);
                        v = u;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_SHORT: {
                        std::int16_t s;
                        std::memcpy(&s, at, 2);
                        v = s;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                        std::uint32_t u;
                        std::memcpy(&u, at, 4);
                        v = u;
                        break;
                    }
                    default:
                        // tinygltf knows a size for signed 32-bit integers and doubles too, so
                        // those pass the size test above and end here.
                        Fail("has an accessor of an unknown component type");
                }
                if (normalise && a.normalized && a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
                    const double range = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 255.0
                                         : a.componentType == TINYGLTF_COMPONENT_TYPE_BYTE           ? 127.0
                                         : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 65535.0
                                                                                                     : 32767.0;
                    // The signed types reach one step further down than up: a BYTE of -128 gives
                    // about -1.008 and is raised to -1. An UNSIGNED_BYTE of 51 gives 0.2.
                    v = std::max(v / range, -1.0);
                }
                out[e * static_cast<std::uint64_t>(width) + static_cast<std::uint64_t>(c)] = v;
            }
        return out;
    }

    int Attribute(const tinygltf::Primitive& prim, const char* name) const {
        // -1 stands for an attribute the primitive does not have, so callers test the sign before
        // they read the accessor.
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    }

    std::string MeshAsset(const tinygltf::Mesh& mesh, std::size_t p, const tinygltf::Skin* skin, int skinIndex) {
        // The skin belongs to the key because bind poses are stored in the mesh: one mesh under
        // two skins is packed twice, while nodes that share both mesh and skin share one asset.
        const auto key = std::make_tuple(&mesh - _model.meshes.data(), p, skinIndex);
        if (auto it = _meshes.find(key); it != _meshes.end()) return it->second;
        const tinygltf::Primitive& prim = mesh.primitives[p];
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) Fail("has a primitive that is not triangles");
        const int position = Attribute(prim, "POSITION");
        if (position < 0) Fail("has a primitive without positions");
        Tessel::MeshArrays m;
        const auto positions = Floats(position, 3);
        const std::size_t n = positions.size() / 3;
        for (std::size_t v = 0; v < n; ++v) {
            const double d[3] = {positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]};
            m.vertices.push_back(Point(d));
        }
        auto sized = [&](const std::vector<float>& f, int width) {
            // An attribute must cover every vertex exactly, or the loops below would read past its
            // end.
            if (f.size() != n * static_cast<std::size_t>(width)) Fail("has attributes of different counts");
            return f;
        };
        if (int a = Attribute(prim, "NORMAL"); a >= 0) {
            const auto f = sized(Floats(a, 3), 3);
            for (std::size_t v = 0; v < n; ++v) {
                const double d[3] = {f[v * 3], f[v * 3 + 1], f[v * 3 + 2]};
                m.normals.push_back(Point(d));
            }
        }
        if (int a = Attribute(prim, "TEXCOORD_0"); a >= 0) {
            const auto f = sized(Floats(a, 2), 2);
            for (std::size_t v = 0; v < n; ++v) m.uv.emplace_back(f[v * 2], 1 - f[v * 2 + 1]);  // rows from the bottom
        }
        if (int a = Attribute(prim, "COLOR_0"); a >= 0) {
            // Any type other than three components is read as four, which leaves it to Floats to
            // refuse what is neither. A colour without alpha gets 1.
            const int width = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(
                                  _model.accessors.at(static_cast<std::size_t>(a)).type)) == 3
                                  ? 3
                                  : 4;
            const auto f = sized(Floats(a, width), width);
            for (std::size_t v = 0; v < n; ++v)
                m.colors.emplace_back(f[v * width], f[v * width + 1], f[v * width + 2], width == 4 ? f[v * 4 + 3] : 1);
        }
        if (skin) {
            const int joints = Attribute(prim, "JOINTS_0"), weights = Attribute(prim, "WEIGHTS_0");
            if (joints < 0 || weights < 0) Fail("has a skinned primitive without joints and weights");
            const auto j = sized(Floats(joints, 4, true), 4), w = sized(Floats(weights, 4), 4);
            for (std::size_t v = 0; v < n; ++v) {
                std::array<std::uint16_t, 4> bones{};
                for (int k = 0; k < 4; ++k) {
                    const float b = j[v * 4 + static_cast<std::size_t>(k)];
                    // Tested before the cast, since a number past the range would otherwise be cut
                    // down to some other joint's index.
                    if (b < 0 || b >= static_cast<float>(skin->joints.size())) Fail("has a joint index past its skin");
                    bones[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(b);
                }
                m.boneIndices.push_back(bones);
                m.boneWeights.emplace_back(w[v * 4], w[v * 4 + 1], w[v * 4 + 2], w[v * 4 + 3]);
            }
            // Bone indices are stored in 16 bits, hence the upper limit.
            if (skin->joints.empty() || skin->joints.size() > 65535) Fail("has a skin without joints");
            std::vector<float> inverse;
            if (skin->inverseBindMatrices >= 0) {
                inverse = Floats(skin->inverseBindMatrices, 16);
                if (inverse.size() != skin->joints.size() * 16) Fail("has bind matrices of another count than joints");
            }
            for (std::size_t b = 0; b < skin->joints.size(); ++b) {
                Matrix4x4 ibm;
                // The numbers run column by column, so number 12 of a joint's 16 lands in
                // `m[3][0]`, the x translation. A skin without matrices leaves `ibm` as it was
                // constructed.
                if (!inverse.empty())
                    for (int c = 0; c < 4; ++c)
                        for (int r = 0; r < 4; ++r) ibm.m[c][r] = inverse[b * 16 + static_cast<std::size_t>(c * 4 + r)];
                // Vertices and nodes are mirrored, so the bind poses have to be too, or the bones
                // would pull the mesh out of shape.
                m.bindposes.push_back(Mirror(ibm));
            }
        }
        std::vector<std::uint32_t> indices;
        if (prim.indices >= 0) {
            indices = Indices(prim.indices);
        } else {
            // Without indices the vertices are taken in order, three to a triangle.
            for (std::size_t v = 0; v < n; ++v) indices.push_back(static_cast<std::uint32_t>(v));
        }
        if (indices.size() % 3) Fail("has a primitive whose indices do not make whole triangles");
        for (std::size_t t = 0; t < indices.size(); t += 3) {
            if (indices[t] >= n || indices[t + 1] >= n || indices[t + 2] >= n) Fail("has an index past its vertices");
            // The mirror turns every triangle over.
            m.triangles.insert(m.triangles.end(), {indices[t], indices[t + 2], indices[t + 1]});
        }
        // An unnamed mesh 2 is called "mesh2", and if it has several primitives, these become
        // "mesh2_0", "mesh2_1" and so on.
        std::string base = Segment(mesh.name, "mesh" + std::to_string(&mesh - _model.meshes.data()));
        if (mesh.primitives.size() > 1) base += "_" + std::to_string(p);
        const std::string name = _names.Take(base);
        Emit(_stem + "/" + name + ".mesh", Tessel::MeshFormat::Encode(m));
        // The returned name leaves off ".mesh", because ClassifySource strips that suffix to name
        // the asset and PackBundle looks references up by the stripped name.
        return _meshes[key] = _stem + "/" + name;
    }

    std::string MaterialAsset(int index) {
        // Index -1, a primitive without a material, is cached like the others, so a model gets at
        // most one default material.
        if (auto it = _materials.find(index); it != _materials.end()) return it->second;
        Json j = {{"shader", "Unlit/Color"}};
        std::string name = "default";
        if (index >= 0) {
            if (index >= static_cast<int>(_model.materials.size())) Fail("names a material it does not have");
            const tinygltf::Material& m = _model.materials[static_cast<std::size_t>(index)];
            name = Segment(m.name, "material" + std::to_string(index));
            const auto& f = m.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) j["colors"] = {{"_Color", {f[0], f[1], f[2], f[3]}}};
            if (int t = m.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
                if (t >= static_cast<int>(_model.textures.size())) Fail("names a texture it does not have");
                const tinygltf::Texture& texture = _model.textures[static_cast<std::size_t>(t)];
                // A texture without a source leaves the material with its plain colour shader.
                if (texture.source >= 0) {
                    j["shader"] = "Unlit/Texture";
                    j["textures"] = {{"_MainTex", {{"asset", ImageAsset(texture.source, Sampling(texture.sampler))}}}};
                }
            }
        }
        // ImageAsset has taken its name by now: an embedded image and its material that are both
        // called "Skin" become "Skin" and "Skin_1".
        name = _names.Take(name);
        Emit(_stem + "/" + name + ".material.json", Tessel::ToBytes(j.dump(1)));
        return _materials[index] = _stem + "/" + name;
    }

    /// A glTF sampler in the names of the bundle; none is glTF's default, repeating and filtered as
    /// the player sees fit (linear, blending mipmap levels).
    TextureSampling Sampling(int index) const {
        // A fresh tinygltf sampler repeats both ways and has -1 for both filters, which comes out
        // below as Repeat, Repeat, Linear and LinearMipmapLinear.
        tinygltf::Sampler none;
        if (index >= static_cast<int>(_model.samplers.size())) Fail("names a sampler it does not have");
        const tinygltf::Sampler& s = index < 0 ? none : _model.samplers[static_cast<std::size_t>(index)];
        auto wrap = [this](int mode) -> std::string {
            switch (mode) {
                case TINYGLTF_TEXTURE_WRAP_REPEAT:
                    return "Repeat";
                case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT:
                    return "Mirror";
                case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE:
                    return "Clamp";
                default:
                    Fail("has a sampler with the unknown wrap mode " + std::to_string(mode));
            }
        };
        auto filter = [this](int mode, bool minifying) -> std::string {
            // -1 means the filter was left out. A -1 written in the file does not get this far, as
            // CheckSamplerCodes refuses negative codes.
            if (mode == -1) return minifying ? "LinearMipmapLinear" : "Linear";
            static const std::map<int, std::string> names = {
                {TINYGLTF_TEXTURE_FILTER_NEAREST, "Nearest"},
                {TINYGLTF_TEXTURE_FILTER_LINEAR, "Linear"},
                {TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST, "NearestMipmapNearest"},
                {TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST, "LinearMipmapNearest"},
                {TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR, "NearestMipmapLinear"},
                {TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR, "LinearMipmapLinear"}};
            const auto it = names.find(mode);
            // The mipmap codes are all greater than TINYGLTF_TEXTURE_FILTER_LINEAR, so the
            // comparison singles them out.
            if (it == names.end() || (!minifying && mode > TINYGLTF_TEXTURE_FILTER_LINEAR))  // mipmaps only shrink
                Fail(std::string("has a sampler with the unknown ") + (minifying ? "minFilter " : "magFilter ") +
                     std::to_string(mode));
            return it->second;
        };
        return {wrap(s.wrapS), wrap(s.wrapT), filter(s.magFilter, false), filter(s.minFilter, true)};
    }

    /// The texture asset of an image sampled so. An image is packed once per way it is sampled;
    /// an image file of the bundle is its own texture, sampled as the first model to claim it says.
    std::string ImageAsset(int index, const TextureSampling& sampling) {
        if (index >= static_cast<int>(_model.images.size())) Fail("names an image it does not have");
        const auto key = std::make_pair(index, sampling);
        if (auto it = _images.find(key); it != _images.end()) return it->second;
        const tinygltf::Image& image = _model.images[static_cast<std::size_t>(index)];
        std::string imageName = Segment(image.name, "image" + std::to_string(index));
        if (!image.uri.empty() && image.uri.rfind("data:", 0) != 0) {
            const std::string path = BundleFiles::Normal(JoinDir(UriDecoded(image.uri)));
            // Suppose one model samples "tex/wood.png" repeated: it claims the file and refers to
            // the asset "tex/wood". A later model that clamps the same file finds a different
            // claim, falls through and packs its own copy, such as "models/Hero/wood.png".
            auto [claim, fresh] = _claims.emplace(path, sampling);
            if (fresh || claim->second == sampling) return _images[key] = ClassifySource(path).name;
            // Takes what lies between the last slash and the last dot. Without a slash `rfind`
            // gives npos and the unsigned sums wrap to the right values: for "wood.png" the start
            // is 0 and the length 4.
            imageName = Segment(path.substr(path.rfind('/') + 1, path.rfind('.') - path.rfind('/') - 1), imageName);
        }
        const auto& b = image.image;
        // The format is told from the bytes, so the extension chosen below follows the content,
        // which CheckImage compares with the name later.
        const bool png = b.size() >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
        const bool jpeg = b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
        if (!png && !jpeg) Fail("embeds an image that is neither PNG nor JPEG");
        const std::string name = _names.Take(imageName);
        const std::string path = _stem + "/" + name + (png ? ".png" : ".jpg");
        Emit(path, Tessel::Bytes(image.image.begin(), image.image.end()));
        // PackBundle finds the sampling by this entry path when it writes the texture's manifest
        // entry.
        _claims[path] = sampling;
        return _images[key] = _stem + "/" + name;
    }

    /// Morph targets are not drawn: the base shape is packed, and the author hears what was left.
    void WarnOfMorphs() {
        std::vector<std::string> parts;
        for (const tinygltf::Mesh& mesh : _model.meshes) {
            std::size_t targets = 0;
            // The largest count among the primitives is reported for the whole mesh.
            for (const auto& prim : mesh.primitives) targets = std::max(targets, prim.targets.size());
            if (targets)
                parts.push_back("the mesh " +
                                Segment(mesh.name, "mesh" + std::to_string(&mesh - _model.meshes.data())) + " has " +
                                std::to_string(targets) + " morph target" + (targets > 1 ? "s" : ""));
        }
        for (std::size_t a = 0; a < _model.animations.size(); ++a) {
            const auto& anim = _model.animations[a];
            if (std::any_of(anim.channels.begin(), anim.channels.end(),
                            [](const auto& ch) { return ch.target_path == "weights"; }))
                parts.push_back("the clip " + Segment(anim.name, "clip" + std::to_string(a)) +
                                " animates morph weights");
        }
        if (parts.empty()) return;
        // All parts go into a single warning per model, for example "the mesh Face has 2 morph
        // targets, the clip Talk animates morph weights", followed by the explanation.
        std::string reason;
        for (const auto& p : parts) reason += (reason.empty() ? "" : ", ") + p;
        reason += ": morph targets are not drawn, so they are left out and the base shape is packed";
        (_notes ? *_notes : _ownNotes).warnings.push_back({_source.path, reason});
    }

    void WriteClips() {
        for (std::size_t a = 0; a < _model.animations.size(); ++a) {
            const tinygltf::Animation& anim = _model.animations[a];
            const std::string name = _names.Take(Segment(anim.name, "clip" + std::to_string(a)));
            Json curves = Json::array();
            for (const tinygltf::AnimationChannel& ch : anim.channels) {
                if (ch.target_path == "weights") continue;  // morph targets are not drawn
                if (ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size()))
                    Fail("has an animation channel without its sampler");
                const tinygltf::AnimationSampler& s = anim.samplers[static_cast<std::size_t>(ch.sampler)];
                // A channel without a target node carries -1 here, which Node refuses.
                const std::string& path = _paths[IndexOf(Node(ch.target_node))];
                const bool rotation = ch.target_path == "rotation";
                const int width = rotation ? 4 : 3;
                if (!rotation && ch.target_path != "translation" && ch.target_path != "scale")
                    Fail("animates " + ch.target_path + ", which is not a placement");
                const auto times = Floats(s.input, 1);
                const bool cubic = s.interpolation == "CUBICSPLINE";
                auto values = Floats(s.output, width);
                // A cubic sampler stores an in slope, a value and an out slope for each key, so
                // five cubic rotation keys need 5 * 4 * 3 = 60 numbers.
                if (values.size() != times.size() * static_cast<std::size_t>(width) * (cubic ? 3 : 1))
                    Fail("has an animation sampler whose times and values do not match");
                // Curves divides by the time between neighbouring keys, so two equal times would
                // mean a division by zero.
                for (std::size_t k = 1; k < times.size(); ++k)
                    if (!(times[k] > times[k - 1])) Fail("has animation times that do not rise");
                Curves(curves, path, ch.target_path, times, values, s.interpolation);
            }
            Json clip = {{"name", name}, {"wrapMode", "Loop"}, {"curves", curves}};
            Emit(_stem + "/" + name + ".clip.json", Tessel::ToBytes(clip.dump()));
            _clips.push_back(_stem + "/" + name);
        }
    }

    /// One curve per component, in our space, with slopes that give back glTF's interpolation.
    static void Curves(Json& curves, const std::string& path, const std::string& target,
                       const std::vector<float>& times, std::vector<float> values, const std::string& mode) {
        // `values` is this function's own copy, since the signs are changed in place below.
        const bool rotation = target == "rotation", cubic = mode == "CUBICSPLINE", step = mode == "STEP";
        const std::size_t width = rotation ? 4 : 3, keys = times.size(), per = cubic ? 3 : 1;
        // Value k of component c, and for cubic keys its in (-1) and out (+1) slopes.
        auto at = [&](std::size_t k, std::size_t c, int part = 0) -> float& {
            // `part` has no effect on linear and step keys. In a cubic rotation the out slope of
            // component 3 at key 2 is number (2 * 3 + 2) * 4 + 3 = 35.
            return values[(k * per + (cubic ? static_cast<std::size_t>(1 + part) : 0)) * width + c];
        };
        // The mirror of Point and Turn written as factors. Cubic slopes take the same factor as
        // their values, because negating a curve negates its slope.
        const float sign[4] = {target == "translation" ? -1.0f : 1.0f, rotation ? -1.0f : 1.0f, rotation ? -1.0f : 1.0f,
                               1.0f};
        for (std::size_t k = 0; k < keys; ++k)
            for (std::size_t c = 0; c < width; ++c)
                for (int part : {-1, 0, 1})
                    if (cubic || part == 0) at(k, c, part) *= sign[c];
        if (rotation && !cubic)  // keep neighbours on one side, so component blending takes the short way
            for (std::size_t k = 1; k < keys; ++k) {
                // q and -q are the same turn, and a negative product means that the neighbours lie
                // on opposite sides: (0, 0, 0, 1) followed by (0, 0, 0, -1) gives -1, so the
                // second is negated. Going forward compares each key with one already settled.
                // Cubic keys are left alone, as their slopes belong to the signs they came with.
                float dot = 0;
                for (std::size_t c = 0; c < 4; ++c) dot += at(k, c) * at(k - 1, c);
                if (dot < 0)
                    for (std::size_t c = 0; c < 4; ++c) at(k, c) = -at(k, c);
            }
        static const char* const names[3][4] = {
            {"localPosition.x", "localPosition.y", "localPosition.z", ""},
            {"localRotation.x", "localRotation.y", "localRotation.z", "localRotation.w"},
            {"localScale.x", "localScale.y", "localScale.z", ""}};
        const int which = target == "translation" ? 0 : rotation ? 1 : 2;
        for (std::size_t c = 0; c < width; ++c) {
            Json list = Json::array();
            for (std::size_t k = 0; k < keys; ++k) {
                const float v = at(k, c);
                if (step) {
                    if (k > 0) {
                        // A flat key just before each change holds the old value until then: 2 at
                        // time 0 and 5 at time 1 give keys at 0, 0.9999 and 1 with the values 2, 2
                        // and 5. Halving the span limits the gap for keys that lie very close
                        // together, so that the extra key does not fall before the previous one.
                        const float gap = std::min(1e-4f, (times[k] - times[k - 1]) / 2);
                        list.push_back({times[k] - gap, at(k - 1, c), 0, 0});
                    }
                    list.push_back({times[k], v, 0, 0});
                    continue;
                }
                float in = 0, out = 0;
                if (cubic) {
                    in = at(k, c, -1);
                    // glTF's cubic slopes are given per second, so they are passed on unscaled.
                    out = at(k, c, 1);
                } else {
                    // With the straight line's slope at both ends, a cubic curve between two keys
                    // is that straight line: from 2 at time 1 to 6 at time 3 the slope is 2. The
                    // first key's in slope and the last key's out slope stay 0.
                    if (k > 0) in = (v - at(k - 1, c)) / (times[k] - times[k - 1]);
                    if (k + 1 < keys) out = (at(k + 1, c) - v) / (times[k + 1] - times[k]);
                }
                list.push_back({times[k], v, in, out});
            }
            curves.push_back({{"path", path}, {"property", names[which][c]}, {"keys", list}});
        }
    }

    void Emit(std::string path, Tessel::Bytes bytes) { _out.push_back({std::move(path), std::move(bytes)}); }

    const SourceFile& _source;
    BundleFiles _files;
    // The source path without its extension, "models/Hero" for "models/Hero.glb". The template
    // takes this name and the other outputs lie in a folder called the same.
    std::string _stem;
    tinygltf::Model _model;
    std::vector<std::string> _paths;
    // Marks the nodes already visited. It must be sized to the node count and cleared before
    // NamePaths or Gather starts.
    std::vector<bool> _placed;
    // Shared by meshes, materials, embedded images and clips, because asset names carry no
    // extension: a mesh and a clip both called "Run" would otherwise make one asset name, which
    // PackBundle refuses.
    UniqueNames _names;
    // Names of the assets already written, by mesh, primitive and skin index, with -1 for no skin.
    // `_materials` and `_images` serve the same purpose for theirs.
    std::map<std::tuple<std::ptrdiff_t, std::size_t, int>, std::string> _meshes;
    std::map<int, std::string> _materials;
    std::map<std::pair<int, TextureSampling>, std::string> _images;
    std::vector<std::string> _clips;
    std::vector<SourceFile> _out;
    ModelNotes* _notes;
    ModelNotes _ownNotes;
    // Bound to the caller's notes if there are any, else to `_ownNotes`. It must stay declared
    // after both, since members are initialised in order of declaration. An Importer should not be
    // copied, as the copy's reference would still point into the first object.
    std::map<std::string, TextureSampling>& _claims = _notes ? _notes->sampling : _ownNotes.sampling;
};

}  // namespace

Tessel::NavMeshBuildSource ModelTriangles(const SourceFile& model, const std::vector<SourceFile>& all,
                                          const std::map<std::string, std::uint8_t>& nodeAreas) {
    // Each call loads the model afresh in a temporary importer. Triangles emits no files and
    // consumes none, so the caller's list stays as it is.
    return Importer(model, all).Triangles(nodeAreas);
}

std::vector<SourceFile> ImportModels(std::vector<SourceFile> files, ModelNotes* notes) {
    ModelNotes own;  // one account of the images' claims for all the models
    if (!notes) notes = &own;
    // Runs while the models are still in the list, as they are removed from it further down.
    files = BakeNavMeshes(std::move(files));
    std::vector<SourceFile> made;
    std::set<std::string> consumed, models;
    for (const SourceFile& f : files)
        if (IsModel(f.path)) {
            models.insert(f.path);
            // `files` must not change during this loop, because each Importer refers into it.
            // Output collects in `made`, where no other model can read it.
            auto out = Importer(f, files, notes).Run(consumed);
            std::move(out.begin(), out.end(), std::back_inserter(made));
        }
    if (models.empty()) return files;
    // Removal waits until the last model is done, so that several models may read the same buffer
    // file.
    std::erase_if(files, [&](const SourceFile& f) { return models.count(f.path) || consumed.count(f.path); });
    std::move(made.begin(), made.end(), std::back_inserter(files));
    return files;
}

}  // namespace VeskPack
