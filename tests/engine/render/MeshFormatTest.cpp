/*
 * Encodes a small skinned mesh, reads it back and compares the parts, then damages the bytes in
 * one way at a time and expects a DataError. The damage is done at fixed offsets, so the offsets
 * hold only for the exact mesh that Skinned builds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/render/Mesh.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshFormat.h"

using namespace Tessel;

namespace {

// Colours are left out so that an absent array is covered too. The two bind poses make 0 and 1 the
// valid bone indices.
MeshArrays Skinned() {
    MeshArrays m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.uv = {{0, 0}, {1, 0}, {0, 1}};
    m.boneWeights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
    m.boneIndices = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}};
    m.triangles = {0, 1, 2};
    m.bindposes = {Matrix4x4::identity(), Matrix4x4::TRS({0, -1, 0}, Quaternion::identity(), {1, 1, 1})};
    return m;
}

// Copied with memcpy because the offsets used need not be multiples of four, such as 153 for the
// first triangle index. The four bytes must lie within b.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

}  // namespace

TEST(MeshFormat, ReadsBackWhatItWroteAndRefusesWhatDoesNotAddUp) {
    const Bytes good = MeshFormat::Encode(Skinned());
    Mesh* mesh = ReadPackedMesh(good);
    ASSERT_EQ(mesh->vertexCount(), 3);
    EXPECT_EQ(mesh->uv[1], Vector2(1, 0));
    EXPECT_TRUE(mesh->colors.empty());
    EXPECT_EQ(mesh->boneIndices[2], Vector4(0, 1, 0, 0));
    // The second bind pose moves down by 1, which takes (0, 1, 0) to the origin.
    EXPECT_EQ(mesh->bindposes[1].MultiplyPoint3x4({0, 1, 0}), Vector3());
    EXPECT_EQ(mesh->bounds().size, Vector3(1, 1, 0));

    // Offsets: 21 bytes of header, then 3 positions (36), 3 coordinates (24), weights (48), bone
    // indices (24), triangle indices (12) and two bind poses (128).
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"another magic", [](Bytes& b) { b[0] = 'X'; }},
        {"another version", [](Bytes& b) { PutU32(b, 4, 2); }},
        {"a vertex count past the bytes", [](Bytes& b) { PutU32(b, 8, 0x40000000); }},
        {"cut short", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"a byte too many", [](Bytes& b) { b.push_back(0); }},
        {"a part of a triangle",
         [](Bytes& b) {
             // Dropping four bytes along with one index keeps the length in step with the counts,
             // so the count itself must be refused.
             PutU32(b, 12, 2);
             b.resize(b.size() - 4);
         }},
        {"a triangle past the vertices", [](Bytes& b) { PutU32(b, 21 + 36 + 24 + 48 + 24, 3); }},
        {"a bone past the bind poses", [](Bytes& b) { b[21 + 36 + 24 + 48 + 8 + 2] = 2; }},
        {"a position that is not a number",
         [](Bytes& b) {
             const float nan = std::nanf("");
             std::memcpy(b.data() + 21, &nan, 4);
         }},
        {"only a header", [](Bytes& b) { b.resize(10); }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one kind of damage does not hide another.
        Bytes bad = good;
        c.spoil(bad);
        EXPECT_THROW(ReadPackedMesh(bad), DataError) << c.what;
    }
}
