/*
 * Feeds damaged, lying and oversized bundles to the loader and checks that they are turned down
 * with an error line in the console. Bad archives come about in two ways: Zip writes entries and
 * manifests by hand, while other tests pack a sound bundle first and then cut or alter its bytes.
 * The loops clear errors before each attempt, so that a count of one belongs to that attempt
 * alone.
 */
#include <zip.h>

#include <cstring>

#include "engine/assets/AssetsFixture.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"

using namespace Tessel;

namespace {

struct BadInput : AssetsTest::AssetsFixture {};

/// An archive laid out entry by entry, for manifests that the packer would never write.
Bytes Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The kept reference lets the buffer outlive zip_close, which gives up the archive's own;
    // zip_source_free at the end drops it.
    zip_source_keep(out);
    zip_t* zip = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : entries)
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, content.data(), content.size(), 0), 0);
    // The archive is written only here. The entries' data was passed without a copy, so entries
    // has to live until this point.
    zip_close(zip);
    zip_stat_t st;
    zip_source_stat(out, &st);
    Bytes bytes(st.size);
    zip_source_open(out);
    zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

// The assets text is pasted in as raw JSON, so that a caller can hand in a value of the wrong
// type.
std::string Manifest(const std::string& assets, int format = 1) {
    return R"({"format": )" + std::to_string(format) + R"(, "name": "bad.ab", "assets": )" + assets + "}";
}

/// Rewrites the size that the archive claims for `entry`, in its local and its central header.
void ClaimSize(Bytes& bytes, const std::string& entry, std::uint32_t size) {
    auto patch = [&](std::uint32_t signature, std::size_t sizeAt, std::size_t nameAt) {
        // The bound keeps the name inside the buffer, and the size field lies before the name, so
        // the reads and writes stay in range. An archive too short for a header is left unchanged.
        for (std::size_t i = 0; i + nameAt + entry.size() <= bytes.size(); ++i) {
            std::uint32_t sig;
            std::memcpy(&sig, &bytes[i], 4);
            // The name is compared by its first entry.size() bytes, so an entry whose longer name
            // begins with it is patched as well.
            if (sig == signature && std::memcmp(&bytes[i + nameAt], entry.data(), entry.size()) == 0)
                std::memcpy(&bytes[i + sizeAt], &size, 4);
        }
    };
    patch(0x04034b50, 22, 30);
    patch(0x02014b50, 24, 46);
}

}  // namespace

TEST_F(BadInput, BrokenArchivesAndManifestsGiveAnErrorLineAndNoBundle) {
    const std::string entry = R"([{"name": "x", "kind": "TextAsset", "entry": "x.txt"}])";
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"no archive", ToBytes("PK\x03\x04 but no more")},
        {"no manifest", Zip({{"x.txt", "x"}})},
        {"manifest second", Zip({{"x.txt", "x"}, {"manifest.json", Manifest(entry)}})},
        {"manifest no JSON", Zip({{"manifest.json", "{\"format\": 1,"}})},
        {"manifest no object", Zip({{"manifest.json", "[1]"}})},
        {"unknown format", Zip({{"manifest.json", Manifest(entry, 2)}, {"x.txt", "x"}})},
        {"entry missing", Zip({{"manifest.json", Manifest(entry)}})},
        {"asset without kind", Zip({{"manifest.json", Manifest(R"([{"name": "x", "entry": "x.txt"}])")}})},
        {"assets no list", Zip({{"manifest.json", Manifest(R"({"x": 1})")}})},
        {"sampler no object",
         Zip({{"manifest.json", Manifest(R"([{"name": "x", "kind": "Texture", "entry": "x.txt", "sampler": 5}])")},
              {"x.txt", "x"}})},
        {"manifest too deep", Zip({{"manifest.json", Manifest(std::string(5000, '[') + std::string(5000, ']'))}})},
    };
    for (const auto& c : cases) {
        errors.clear();
        EXPECT_EQ(Bundle::LoadFromMemory(c.bytes), nullptr) << c.what;
        EXPECT_EQ(errors.size(), 1u) << c.what;
    }

    // Index 3 is the archive with its manifest second, so the order of the table matters here.
    // Errors are cleared after the request, which shows that the error comes when the load ends in
    // the next frame.
    auto request = Bundle::LoadFromMemoryAsync(cases[3].bytes);
    errors.clear();
    Frame();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->bundle(), nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(BadInput, TruncatedBundlesNeverOpen) {
    const Bytes whole = Pack("cut.ab", {{"a.txt", std::string(300, 'a')}, {"B.template.json", R"({"name": "b"})"}});
    // The whole bundle has to open first, or the refusals below would say nothing about the cut.
    ASSERT_NE(Bundle::LoadFromMemory(whole), nullptr);
    Bundle::UnloadAllBundles(true);
    // Runs from an empty buffer up in steps of 7 and stops short of the full size, so each length
    // tried is a real cut.
    for (std::size_t keep = 0; keep < whole.size(); keep += 7) {
        errors.clear();
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_EQ(Bundle::LoadFromMemory(cut), nullptr) << keep;
        EXPECT_EQ(errors.size(), 1u) << keep;
    }
}

TEST_F(BadInput, CorruptEntriesGiveAnErrorLineAndNoAsset) {
    const std::string text(4000, 'z');
    const Bytes whole = Pack("bad.ab", {{"a.txt", text}, {"i.png", "\x89PNG\r\n\x1a\n" + text}});

    Bytes flipped = whole;  // a byte of a.txt's compressed data, which follows its local header
    const std::string name = "a.txt";
    auto at = std::search(flipped.begin(), flipped.end(), name.begin(), name.end());
    ASSERT_NE(at, flipped.end());
    *(at + static_cast<std::ptrdiff_t>(name.size()) + 2) ^= 0x55;

    Bytes liar = whole;  // a deflated entry that claims far more than deflate can make of its bytes
    ClaimSize(liar, "a.txt", 0x7ffffff0u);
    Bytes storedLiar = whole;  // a stored entry that claims more than it stores
    // The stored entry holds 8 + 4000 = 4008 bytes, and now claims 65536.
    ClaimSize(storedLiar, "i.png", 0x10000u);

    // i.png needs a reader, or its load would fail for that reason and not for its size. With no
    // decoding step given, the object is made directly.
    Bundle::RegisterKind("Texture", {nullptr, [](const AssetKind::Decoded&, AssetContext&) -> Object* {
                                         return Object::New<TextAsset>();
                                     }});
    const struct {
        const Bytes* bytes;
        const char *asset, *reason;
    } cases[] = {
        {&flipped, "a", "corrupt"},
        {&liar, "a", "claims a size"},
        {&storedLiar, "i", "claims"},
    };
    for (const auto& c : cases) {
        errors.clear();
        Bundle* bundle = Bundle::LoadFromMemory(*c.bytes);
        if (!bundle) {  // the archive's own checks may refuse it whole
            EXPECT_EQ(errors.size(), 1u) << c.reason;
            continue;
        }
        EXPECT_EQ(bundle->LoadAsset(c.asset), nullptr) << c.reason;
        ASSERT_EQ(errors.size(), 1u) << c.reason;
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        auto all = bundle->LoadAllAssetsAsync();
        Frame();
        EXPECT_EQ(all->allAssets().size(), 1u) << "the sound asset still loads";
        bundle->Unload(true);
    }
}

TEST_F(BadInput, OversizedTemplatesAreRefusedBeforeTheyAreRead) {
    // Whitespace deflates to almost nothing, so a small file could ask for a huge tree of values.
    const std::string huge = "{" + std::string((16u << 20) + 1, ' ') + "}";
    // The text is 16777219 bytes long and still valid JSON, so its size is the only reason to
    // refuse it. The bundle itself opens, since the refusal comes with the asset's load.
    Bundle* bundle = Bundle::LoadFromMemory(Pack("big.ab", {{"Big.template.json", huge}}));
    ASSERT_NE(bundle, nullptr);
    EXPECT_LT(bundle->data().bytes().size(), 100000u);
    EXPECT_EQ(bundle->LoadAsset("Big"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("too large"), std::string::npos) << errors[0];
}
