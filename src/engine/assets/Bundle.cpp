/*
 * Opens bundles and turns their entries into engine objects on demand, keeping each object in the
 * slot with its entry's index. The synchronous and asynchronous loads and the references between
 * assets all end in MakeIndex, which makes an asset at most once while it lives. Asynchronous
 * loads read and decode on the worker, then make objects in the finish on the main thread. The
 * loaded list, the kinds and the make depth are shared by all bundles without a lock, so worker
 * code must stay away from them. Failures inside raise exceptions, which the public loads turn
 * into a log line and a null or shorter result.
 */
#include "engine/assets/Bundle.h"

#include <algorithm>
#include <unordered_map>

#include "engine/assets/AssetWorker.h"
#include "engine/assets/Assets.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/JsonValue.h"
#include "engine/assets/SceneSource.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/foundation/SafeFile.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Console.h"

namespace Tessel {

namespace {

// In the order of opening. The pointers do not own: Open adds a bundle and OnDestroyObject takes
// it out, so none is left behind after its bundle is destroyed.
std::vector<Bundle*>& Loaded() {
    static std::vector<Bundle*> loaded;
    return loaded;
}

// Filled with the engine's own two kinds on first use, so a RegisterKind call made early during
// start still finds them in place and may replace them.
std::unordered_map<std::string, AssetKind>& Kinds() {
    static std::unordered_map<std::string, AssetKind> kinds = [] {
        std::unordered_map<std::string, AssetKind> own;
        // Without a decode step, Decode wraps the raw bytes in a shared `Bytes`, which is the type
        // this maker casts back to. The cast is unchecked, so the two must agree.
        own[BundleFormat::TextKind] = {nullptr, [](const AssetKind::Decoded& bytes, AssetContext&) -> Object* {
                                           return Object::New<TextAsset>(*std::static_pointer_cast<Bytes>(bytes));
                                       }};
        // Parsing touches no engine objects and may run on the worker; building the tree needs the
        // context and waits for the main thread. Both sides must agree on `Variant` as the decoded
        // type.
        own[BundleFormat::TemplateKind] = {
            [](Bytes bytes) -> AssetKind::Decoded { return std::make_shared<Variant>(ParseJson(AsText(bytes))); },
            [](const AssetKind::Decoded& description, AssetContext& context) -> Object* {
                return Template::FromDescription(*std::static_pointer_cast<Variant>(description), &context,
                                                 context.assetName());
            },
            BundleFormat::MaxDescriptionBytes};
        return own;
    }();
    return kinds;
}

const AssetKind& KindOf(const BundleAssetInfo& info) {
    auto it = Kinds().find(info.kind);
    if (it == Kinds().end()) throw DataError("no reader is registered for the asset kind " + info.kind);
    return it->second;
}

// May run on the worker, so it takes the kind as an argument and does not look it up in Kinds.
AssetKind::Decoded Decode(const AssetKind& kind, Bytes bytes) {
    if (!kind.decode) return std::make_shared<Bytes>(std::move(bytes));
    return kind.decode(std::move(bytes));
}

// "ui/icons/heart" gives "heart"; a name without a slash comes back whole, and one that ends in a
// slash gives an empty string.
std::string LastSegment(const std::string& name) {
    auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Compares byte by byte, and texts of different lengths are never equal. The casts matter: tolower
// is undefined for negative values, which a plain char can hold for bytes above 127.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

void ReportBundleFailure(const std::string& source, const std::string& reason) {
    Console::Instance().Log(LogKind::Error, "Unable to read the bundle " + source + ": " + reason);
}

/// How deep assets may refer to assets that are made on the way; deeper chains are refused.
constexpr int MaxMakeDepth = 32;
// Counts the MakeIndex calls now nested in one another, across all bundles, since a chain may
// cross from one to the next. The 32nd nested call still passes, with 31 counted, and the 33rd is
// refused.
int makeDepth = 0;

}  // namespace

// Requests --------------------------------------------------------------------------------------------------

Bundle* BundleRequest::bundle() const {
    return _bundle.Get();
}

// The result and the error are stored before Complete, so that whoever reacts to the completion
// already sees them.
void BundleRequest::Finish(Bundle* bundle, std::string error) {
    _bundle = bundle;
    _error = std::move(error);
    Complete();
}

// An asset may be destroyed after the request finished, so this gives the first one still alive,
// not simply the first of the list.
Object* AssetRequest::asset() const {
    for (const auto& a : _assets)
        if (a) return a.Get();
    return nullptr;
}

std::vector<Object*> AssetRequest::allAssets() const {
    std::vector<Object*> out;
    for (const auto& a : _assets)
        if (a) out.push_back(a.Get());
    return out;
}

void AssetRequest::Finish(std::vector<Object*> assets) {
    _assets.assign(assets.begin(), assets.end());
    Complete();
}

// Loading bundles ---------------------------------------------------------------------------------------

Bundle::Bundle(std::shared_ptr<const BundleData> data) : _data(std::move(data)), _slots(_data->assets().size()) {
    // The slots are sized from `_data`, not from the parameter, which has been moved from by then;
    // this needs `_data` to be declared before `_slots`. There is one slot for each asset, under
    // the same index.
    set_name(_data->name());
}

// Main thread only, as it changes the loaded list; the asynchronous loads therefore call it from
// their finish. Null data gives null, and the same data may be opened more than once.
Bundle* Bundle::Open(std::shared_ptr<const BundleData> data) {
    if (!data) return nullptr;
    if (!data->scenes().empty()) EnsureSceneSource();
    Bundle* bundle = Object::New<Bundle>(std::move(data));
    Loaded().push_back(bundle);
    return bundle;
}

Bundle* Bundle::LoadFromMemory(Bytes bytes) {
    try {
        return Open(BundleData::Read(std::move(bytes), "in memory"));
    } catch (const std::exception& e) {
        ReportBundleFailure("in memory", e.what());
        return nullptr;
    }
}

Bundle* Bundle::LoadFromFile(const std::string& path) {
    try {
        std::string error;
        auto bytes = ReadWholeFile(path, &error);
        if (!bytes) throw DataError(error);
        return Open(BundleData::Read(std::move(*bytes), path));
    } catch (const std::exception& e) {
        ReportBundleFailure(path, e.what());
        return nullptr;
    }
}

namespace {
// `result` is a shared box that the worker fills and the finish empties. The finish runs only
// after the job is marked done under the worker's lock, so the box needs no lock of its own. When
// the read fails the box stays empty, and the request still finishes, with a null bundle and the
// error text.
std::shared_ptr<BundleRequest> ReadAsync(std::function<Bytes()> fetch, const std::string& source) {
    auto request = std::make_shared<BundleRequest>();
    auto result = std::make_shared<std::shared_ptr<const BundleData>>();
    AssetWorker::Instance().Submit(
        [fetch = std::move(fetch), source, result]() -> std::string {
            *result = BundleData::Read(fetch(), source);
            return {};
        },
        [request, result, source](const std::string& error) {
            if (!error.empty()) ReportBundleFailure(source, error);
            request->Finish(error.empty() ? Bundle::Open(std::move(*result)) : nullptr, error);
        });
    return request;
}
}  // namespace

std::shared_ptr<BundleRequest> Bundle::LoadFromMemoryAsync(Bytes bytes) {
    // A std::function must be copyable, and a copy of it would copy captured bytes too. Behind a
    // shared pointer they exist once, and the single call of the fetch moves them out.
    auto shared = std::make_shared<Bytes>(std::move(bytes));
    return ReadAsync([shared] { return std::move(*shared); }, "in memory");
}

std::shared_ptr<BundleRequest> Bundle::LoadFromFileAsync(const std::string& path) {
    return ReadAsync(
        [path] {
            std::string error;
            auto bytes = ReadWholeFile(path, &error);
            if (!bytes) throw DataError(error);
            return std::move(*bytes);
        },
        path);
}

// This is the live list, which changes whenever a bundle opens or is destroyed; copy it before
// doing either in a loop.
const std::vector<Bundle*>& Bundle::GetAllLoadedBundles() {
    return Loaded();
}

// Matches the exact name. When several loaded bundles share it, the one opened first wins.
Bundle* Bundle::FindLoaded(const std::string& name) {
    for (Bundle* b : Loaded())
        if (b->name() == name) return b;
    return nullptr;
}

void Bundle::UnloadAllBundles(bool unloadAllObjects) {
    // A copy, because each Unload erases from the loaded list. The check for life covers a bundle
    // that went away while an earlier one was being unloaded.
    const auto bundles = Loaded();
    for (Bundle* b : bundles)
        if (Object::IsAlive(b)) b->Unload(unloadAllObjects);
}

// A later reader replaces an earlier one of the same name. Asynchronous loads already given keep
// decoding with the copy they took, while MakeIndex looks the maker up afresh.
void Bundle::RegisterKind(const std::string& kind, AssetKind reader) {
    Kinds()[kind] = std::move(reader);
}

// Destroys the bundle itself last, so nothing of it may be used after this call. Without the flag
// the assets made so far live on, and Assets still tracks them for a later sweep.
void Bundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects)
        for (Slot& slot : _slots)
            if (Object* o = slot.object.Get()) Object::DestroyImmediate(o);
    Object::DestroyImmediate(this);
}

void Bundle::OnDestroyObject() {
    std::erase(Loaded(), this);
    // Drops the bundle's references to its assets without destroying them. With no slots left,
    // HoldsAssetAt answers false and MakeIndex raises on any index.
    _slots.clear();
}

// Assets ---------------------------------------------------------------------------------------------------

std::vector<std::string> Bundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& a : _data->assets()) names.push_back(a.name);
    return names;
}

std::vector<std::string> Bundle::GetAllScenePaths() const {
    std::vector<std::string> paths;
    for (const auto& s : _data->scenes()) paths.push_back(s.path);
    return paths;
}

// Tries three rules in turn and returns all matches of the first that finds any: the exact name,
// the whole name ignoring case, then the last segment ignoring case. With only "ui/Heart" in the
// bundle, "heart" fails the first two and is found by the third. Callers take the front match; an
// empty result means there is no such asset.
std::vector<std::size_t> Bundle::Candidates(const std::string& name) const {
    const auto exact = _data->AssetsNamed(name);
    if (!exact.empty()) return {exact.begin(), exact.end()};
    const auto& assets = _data->assets();
    std::vector<std::size_t> found;
    for (auto rule : {1, 2}) {
        for (std::size_t i = 0; i < assets.size(); ++i) {
            const std::string& n = assets[i].name;
            if ((rule == 1 && SameIgnoringCase(n, name)) || (rule == 2 && SameIgnoringCase(LastSegment(n), name)))
                found.push_back(i);
        }
        if (!found.empty()) break;
    }
    return found;
}

// Gives the object in the slot if it still lives, else makes it, so an asset destroyed since is
// made again. `decoded` is what the worker prepared; when null, the entry is read and decoded
// here, on the calling thread. Raises on failure and never returns null.
Object* Bundle::MakeIndex(std::size_t index, const AssetKind::Decoded* decoded) {
    Slot& slot = _slots.at(index);
    if (Object* made = slot.object.Get()) return made;
    const BundleAssetInfo& info = _data->assets()[index];
    // A maker may resolve references, which come back here. If A needs B and B needs A, the second
    // visit to A finds its flag set and stops, where it would otherwise recurse.
    if (slot.making) throw DataError("the asset " + info.name + " refers to itself");
    if (makeDepth >= MaxMakeDepth) throw DataError("the assets refer to each other too deeply");
    const AssetKind& kind = KindOf(info);
    // Done before the flag and the depth are touched, so a read or decode that raises leaves
    // nothing to undo.
    AssetKind::Decoded own = decoded ? *decoded : Decode(kind, _data->ReadEntry(info.entry, kind.maxBytes));
    // Makers do not run scripts or components, so the bundle outlives the call.
    slot.making = true;
    ++makeDepth;
    Object* made = nullptr;
    try {
        BundleContext context(*this, info.name, &info.sampler);
        made = kind.make(own, context);
    } catch (const std::exception&) {
        // Undone before passing the error on; otherwise the asset would count as referring to
        // itself at the next try, and the depth would creep up towards its limit.
        slot.making = false;
        --makeDepth;
        throw;
    }
    slot.making = false;
    --makeDepth;
    if (!made) throw DataError("the reader of " + info.kind + " made nothing");
    if (made->name().empty()) made->set_name(LastSegment(info.name));
    // Stored only after success, so a failed asset is tried again by the next load. The index
    // given to Track lets a sweep ask HoldsAssetAt whether this slot accounts for one of the
    // references.
    slot.object = made;
    Assets::Track(made, this, index);
    return made;
}

// Handles malformed references and unloaded targets differently: the first raise, the second warn
// and give null, so that the referring asset can still be made. `from` serves the messages only.
Object* Bundle::ResolveReference(const Variant& reference, const ClassInfo& expected, const std::string& from) {
    const Variant* asset = reference.Find("asset");
    if (!asset || asset->type() != Variant::Type::String)
        throw DataError("the reference " + reference.Describe() + " names no asset");
    Bundle* target = this;
    if (const Variant* other = reference.Find("bundle")) {
        if (other->type() != Variant::Type::String)
            throw DataError("the reference " + reference.Describe() + " names no bundle");
        target = FindLoaded(other->AsString());
        if (!target) {
            Console::Instance().Log(LogKind::Warning, "The asset " + from + " of " + name() + " refers to " +
                                                          asset->AsString() + " of " + other->AsString() +
                                                          ", which is not loaded");
            return nullptr;
        }
    }
    // The same loose matching as LoadAsset. A name missing from this very bundle raises, while one
    // missing from another bundle only warns.
    auto found = target->Candidates(asset->AsString());
    if (found.empty() && target == this)
        throw DataError("the asset " + asset->AsString() + " that " + from + " refers to is missing");
    if (found.empty()) {
        Console::Instance().Log(LogKind::Warning, "The asset " + from + " of " + name() + " refers to " +
                                                      asset->AsString() + ", which " + target->name() +
                                                      " does not hold");
        return nullptr;
    }
    // A broken asset elsewhere breaks the one that refers to it.
    return Template::Adapt(target->MakeIndex(found.front(), nullptr), expected);
}

bool Bundle::HoldsAssetAt(std::size_t index, const Object* asset) const {
    // The index is checked because a destroyed bundle has no slots, and the comparison because the
    // slot may since hold a newly made object.
    return index < _slots.size() && _slots[index].object == asset;
}

// Where exceptions from MakeIndex end for the synchronous loads: they become an error in the
// console and a null result.
Object* Bundle::LoadIndex(std::size_t index) {
    try {
        return MakeIndex(index, nullptr);
    } catch (const std::exception& e) {
        Console::Instance().Log(LogKind::Error, "Unable to load the asset " + _data->assets()[index].name + " of " +
                                                    name() + ": " + e.what());
        return nullptr;
    }
}

Object* Bundle::LoadAsset(const std::string& name) {
    // An unknown name gives null without a log line; only an asset that exists but cannot be made
    // is logged.
    auto found = Candidates(name);
    return found.empty() ? nullptr : LoadIndex(found.front());
}

std::vector<Object*> Bundle::LoadAllAssets() {
    std::vector<Object*> all;
    // Assets that fail are left out, so positions in the result need not match asset indices.
    for (std::size_t i = 0; i < _slots.size(); ++i)
        if (Object* o = LoadIndex(i)) all.push_back(o);
    return all;
}

namespace {
// What one asset's load carries to the worker and back. The kind is a copy, so that the worker
// does not read the shared table of kinds.
struct Decoding {
    std::size_t index;
    AssetKind kind;
    std::string entry;
    AssetKind::Decoded decoded;
    std::string error;
};
}  // namespace

// Gives a single job for the whole bundle. Errors are kept per asset, so one bad entry is logged
// and left out while the others still load.
std::shared_ptr<AssetRequest> Bundle::LoadAllAssetsAsync() {
    std::vector<std::size_t> all(_slots.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    auto request = std::make_shared<AssetRequest>();
    // What is made already needs no reading; the rest is read and decoded on the worker.
    auto work = std::make_shared<std::vector<Decoding>>();
    for (std::size_t i : all) {
        if (_slots[i].object) continue;
        const BundleAssetInfo& info = _data->assets()[i];
        auto kind = Kinds().find(info.kind);
        work->push_back({i, kind == Kinds().end() ? AssetKind{} : kind->second, info.entry, nullptr, {}});
        // Noted here and raised in the finish, so that it is logged in asset order with the other
        // failures; the worker skips the entry.
        if (kind == Kinds().end()) work->back().error = "no reader is registered for the asset kind " + info.kind;
    }
    // The worker holds the bundle's data, not the bundle, so reading can go on when the bundle is
    // unloaded in the meantime.
    AssetWorker::Instance().Submit(
        [data = _data, work]() -> std::string {
            for (Decoding& d : *work) {
                if (!d.error.empty()) continue;
                try {
                    d.decoded = Decode(d.kind, data->ReadEntry(d.entry, d.kind.maxBytes));
                } catch (const std::exception& e) {
                    d.error = e.what();
                }
            }
            return {};
        },
        [self = Ref<Bundle>(this), request, work, all](const std::string&) {
            std::vector<Object*> made;
            // If the bundle is gone by now, the request still finishes, with no assets, so nobody
            // waits for it forever.
            if (self) {
                std::size_t next = 0;
                for (std::size_t i : all) {
                    // `work` is a rising subset of `all`, so one cursor walks both. With four
                    // assets of which 1 was already made, work holds 0, 2 and 3: at i = 1 the
                    // cursor points at 2, `d` is null and MakeIndex returns the object in the
                    // slot.
                    Decoding* d = next < work->size() && (*work)[next].index == i ? &(*work)[next++] : nullptr;
                    try {
                        if (d && !d->error.empty()) throw DataError(d->error);
                        // An earlier asset in this loop may already have made this one through a
                        // reference; MakeIndex then returns that object and the decoded data goes
                        // unused.
                        made.push_back(self->MakeIndex(i, d ? &d->decoded : nullptr));
                    } catch (const std::exception& e) {
                        Console::Instance().Log(LogKind::Error, "Unable to load the asset " +
                                                                    self->data().assets()[i].name + " of " +
                                                                    self->name() + ": " + e.what());
                    }
                }
            }
            request->Finish(std::move(made));
        });
    return request;
}

std::shared_ptr<AssetRequest> Bundle::LoadAssetAsync(const std::string& name) {
    auto request = std::make_shared<AssetRequest>();
    auto found = Candidates(name);
    if (found.empty()) {
        // An empty job, so that an unknown name also completes from a later pump, in order with
        // other loads, and not before the caller has the request.
        AssetWorker::Instance().Submit([] { return std::string(); },
                                       [request](const std::string&) { request->Finish({}); });
        return request;
    }
    const std::size_t index = found.front();
    auto work = std::make_shared<Decoding>();
    work->index = index;
    const BundleAssetInfo& info = _data->assets()[index];
    const bool needed = !_slots[index].object;
    if (needed) {
        auto kind = Kinds().find(info.kind);
        // An unregistered kind leaves the copy empty and the worker skips it; MakeIndex in the
        // finish then looks it up again and raises the error to be logged.
        if (kind != Kinds().end()) work->kind = kind->second;
        work->entry = info.entry;
    }
    AssetWorker::Instance().Submit(
        [data = _data, work, needed]() -> std::string {
            if (needed && work->kind.make)
                work->decoded = Decode(work->kind, data->ReadEntry(work->entry, work->kind.maxBytes));
            return {};
        },
        [self = Ref<Bundle>(this), request, work](const std::string& error) {
            std::vector<Object*> made;
            if (self) {
                try {
                    // Raised again so that a failure on the worker and one in MakeIndex are logged
                    // in the same place.
                    if (!error.empty()) throw DataError(error);
                    // Nothing was decoded when the asset already existed at the call. If it was
                    // destroyed since, the null makes MakeIndex read it now, on the main thread.
                    made.push_back(self->MakeIndex(work->index, work->decoded ? &work->decoded : nullptr));
                } catch (const std::exception& e) {
                    Console::Instance().Log(LogKind::Error, "Unable to load the asset " +
                                                                self->data().assets()[work->index].name + " of " +
                                                                self->name() + ": " + e.what());
                }
            }
            request->Finish(std::move(made));
        });
    return request;
}

void DescribeBundle(TypeRegistry& types) {
    types.Class<BundleRequest>("Tessel.BundleRequest")
        .Property<&BundleRequest::isDone>("isDone")
        .Property<&BundleRequest::progress>("progress")
        .Property<&BundleRequest::bundle>("bundle");
    types.Class<AssetRequest>("Tessel.AssetRequest")
        .Property<&AssetRequest::isDone>("isDone")
        .Property<&AssetRequest::progress>("progress")
        .Property<&AssetRequest::asset>("asset")
        .Property<&AssetRequest::allAssets>("allAssets");

    // The lambda around GetAllLoadedBundles returns by value, so its caller gets a copy of the
    // list and not the live one.
    types.Class<Bundle>("Tessel.Bundle")
        .Base<Object>()
        .Function<[](const std::string& path) { return Bundle::LoadFromFile(path); }>("LoadFromFile")
        .Function<[](Bytes bytes) { return Bundle::LoadFromMemory(std::move(bytes)); }>("LoadFromMemory")
        .Function<[](const std::string& path) { return Bundle::LoadFromFileAsync(path); }>("LoadFromFileAsync")
        .Function<[](Bytes bytes) { return Bundle::LoadFromMemoryAsync(std::move(bytes)); }>("LoadFromMemoryAsync")
        .Function<[] { return Bundle::GetAllLoadedBundles(); }>("GetAllLoadedBundles")
        .Function<&Bundle::UnloadAllBundles>("UnloadAllBundles")
        .Method<&Bundle::GetAllAssetNames>("GetAllAssetNames")
        .Method<&Bundle::GetAllScenePaths>("GetAllScenePaths")
        .Property<&Bundle::isStreamedSceneBundle>("isStreamedSceneBundle")
        .Method<&Bundle::Contains>("Contains")
        .Method<[](Bundle& b, const std::string& name) { return b.LoadAsset(name); }>("LoadAsset")
        .Method<&Bundle::LoadAllAssets>("LoadAllAssets")
        .Method<&Bundle::LoadAssetAsync>("LoadAssetAsync")
        .Method<&Bundle::LoadAllAssetsAsync>("LoadAllAssetsAsync")
        .Method<&Bundle::Unload>("Unload");
}

}  // namespace Tessel
