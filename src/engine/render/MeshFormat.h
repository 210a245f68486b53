#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/foundation/Binary.h"
#include "engine/foundation/Maths.h"

namespace Tessel {

/// The arrays of a mesh as the content packer writes them and the player reads them (asset kind
/// "Mesh"). Little-endian: "VMSH", a version (1), the vertex, index and bind-pose counts, a byte of
/// flags (1 texture coordinates, 2 colours, 4 normals, 8 bone weights and indices), then positions
/// (3 floats a vertex), normals (3), coordinates (2), colours (4), weights (4 floats) and bone
/// indices (4 unsigned 16-bit) as the flags say, the triangle indices (unsigned 32-bit) and the
/// bind poses (16 floats each, column by column). Header only, so that the packer needs no drawing.
struct MeshArrays {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<Vector4> boneWeights;
    std::vector<std::array<std::uint16_t, 4>> boneIndices;
    std::vector<std::uint32_t> triangles;
    std::vector<Matrix4x4> bindposes;
};

namespace MeshFormat {

inline constexpr std::uint32_t Magic = 0x48534d56;  // "VMSH"
inline constexpr std::uint32_t Version = 1;
enum Flags : std::uint8_t { HasUv = 1, HasColors = 2, HasNormals = 4, HasSkin = 8 };

inline Bytes Encode(const MeshArrays& m) {
    const std::size_t n = m.vertices.size();
    BinaryWriter w;
    w.WriteUInt32(Magic);
    w.WriteUInt32(Version);
    w.WriteUInt32(static_cast<std::uint32_t>(n));
    w.WriteUInt32(static_cast<std::uint32_t>(m.triangles.size()));
    w.WriteUInt32(static_cast<std::uint32_t>(m.bindposes.size()));
    const bool uv = m.uv.size() == n && n, colors = m.colors.size() == n && n, normals = m.normals.size() == n && n,
               skin = m.boneWeights.size() == n && m.boneIndices.size() == n && n;
    w.WriteUInt8(static_cast<std::uint8_t>((uv ? HasUv : 0) | (colors ? HasColors : 0) | (normals ? HasNormals : 0) |
                                           (skin ? HasSkin : 0)));
    auto floats = [&w](std::initializer_list<float> values) {
        for (float f : values) w.WriteFloat(f);
    };
    for (const Vector3& v : m.vertices) floats({v.x, v.y, v.z});
    if (normals)
        for (const Vector3& v : m.normals) floats({v.x, v.y, v.z});
    if (uv)
        for (const Vector2& v : m.uv) floats({v.x, v.y});
    if (colors)
        for (const Color& c : m.colors) floats({c.r, c.g, c.b, c.a});
    if (skin) {
        for (const Vector4& v : m.boneWeights) floats({v.x, v.y, v.z, v.w});
        for (const auto& i : m.boneIndices)
            for (std::uint16_t b : i) w.WriteUInt16(b);
    }
    for (std::uint32_t t : m.triangles) w.WriteUInt32(t);
    for (const Matrix4x4& b : m.bindposes)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) w.WriteFloat(b.m[c][r]);
    return w.Take();
}

/// Raises DataError for bytes that are not a whole mesh: a wrong header, counts the bytes cannot
/// hold (checked before anything is allocated), a value that is not finite, a triangle index past
/// the vertices, or a bone index past the bind poses.
inline MeshArrays Decode(ByteSpan bytes) {
    BinaryReader r(bytes);
    if (r.remaining() < 21 || r.ReadUInt32() != Magic) throw DataError("the bytes are not a mesh");
    if (r.ReadUInt32() != Version) throw DataError("a mesh of another format version");
    const std::uint64_t n = r.ReadUInt32(), indices = r.ReadUInt32(), poses = r.ReadUInt32();
    const std::uint8_t flags = r.ReadUInt8();
    const std::uint64_t perVertex = 12 + (flags & HasNormals ? 12 : 0) + (flags & HasUv ? 8 : 0) +
                                    (flags & HasColors ? 16 : 0) + (flags & HasSkin ? 24 : 0);
    if (n * perVertex + indices * 4 + poses * 64 != r.remaining())
        throw DataError("a mesh whose counts do not match its size");
    if (indices % 3) throw DataError("a mesh whose indices do not make whole triangles");
    auto number = [&r] {
        const float f = r.ReadFloat();
        if (!std::isfinite(f)) throw DataError("a mesh holds a number that is not finite");
        return f;
    };
    MeshArrays m;
    m.vertices.resize(n);
    for (Vector3& v : m.vertices) v = {number(), number(), number()};
    if (flags & HasNormals) {
        m.normals.resize(n);
        for (Vector3& v : m.normals) v = {number(), number(), number()};
    }
    if (flags & HasUv) {
        m.uv.resize(n);
        for (Vector2& v : m.uv) v = {number(), number()};
    }
    if (flags & HasColors) {
        m.colors.resize(n);
        for (Color& c : m.colors) c = {number(), number(), number(), number()};
    }
    if (flags & HasSkin) {
        m.boneWeights.resize(n);
        for (Vector4& v : m.boneWeights) v = {number(), number(), number(), number()};
        m.boneIndices.resize(n);
        for (auto& i : m.boneIndices)
            for (std::uint16_t& b : i) {
                b = r.ReadUInt16();
                if (b >= poses) throw DataError("a mesh names a bone it has no bind pose for");
            }
    }
    m.triangles.resize(indices);
    for (std::uint32_t& t : m.triangles) {
        t = r.ReadUInt32();
        if (t >= n) throw DataError("a mesh's triangle names a vertex it does not have");
    }
    m.bindposes.resize(poses);
    for (Matrix4x4& b : m.bindposes)
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) b.m[c][row] = number();
    return m;
}

}  // namespace MeshFormat

}  // namespace Tessel
