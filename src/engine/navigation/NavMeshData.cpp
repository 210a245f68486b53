/*
 * Writes and reads the byte form of navigation data and makes NavMeshData objects from it.
 * EncodeNavMeshContent lays down a signature, a version, the layout, bounds, area names and
 * length-prefixed layers, then a checksum of everything before it. DecodeNavMeshContent takes the
 * same fields in the same order and raises DataError when a check fails, with CheckLayer unpacking
 * each layer once as a trial. Baking and loading share one zlib compressor through
 * Detail::TileCompressor, so both agree on how a layer is packed.
 */
#include "engine/navigation/NavMeshData.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourStatus.h>
#include <DetourTileCacheBuilder.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "engine/foundation/Binary.h"
#include "engine/navigation/TileCompressor.h"
#include "engine/reflect/ClassBuilder.h"

namespace Tessel {

namespace {

constexpr std::uint32_t Magic = 0x5641'4E54;  // "TNAV"
// Raise this when the order, size or meaning of a field changes: the decoder accepts only an equal
// number, so older data then has to be baked again.
constexpr std::uint32_t Version = 1;
constexpr std::size_t MaxAreas = 16;  // an area is one bit of a polygon's 16 flags

// Holds no state, so one instance can serve every caller.
struct ZlibCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override {
        // The worst case for zlib, which can be larger than the input when the data does not
        // compress.
        return static_cast<int>(compressBound(static_cast<uLong>(bufferSize)));
    }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        // zlib uses this both ways: the room available going in, the bytes written coming out.
        uLongf size = static_cast<uLongf>(maxCompressedSize);
        // The highest level costs time only when packing; uncompress reads the output of any
        // level.
        if (compress2(compressed, &size, buffer, static_cast<uLong>(bufferSize), Z_BEST_COMPRESSION) != Z_OK)
            return DT_FAILURE;
        *compressedSize = static_cast<int>(size);
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        uLongf size = static_cast<uLongf>(maxBufferSize);
        // Fails when the data would outgrow the buffer, but succeeds when it fills only part of
        // it, which is why CheckLayer compares the size as well.
        if (uncompress(buffer, &size, compressed, static_cast<uLong>(compressedSize)) != Z_OK) return DT_FAILURE;
        *bufferSize = static_cast<int>(size);
        return DT_SUCCESS;
    }
};

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void WriteVector(BinaryWriter& w, Vector3 v) {
    w.WriteFloat(v.x);
    w.WriteFloat(v.y);
    w.WriteFloat(v.z);
}

// One statement a component keeps the reads in x, y, z order; as arguments of a function call they
// could be evaluated in any order.
Vector3 ReadVector(BinaryReader& r) {
    Vector3 v;
    v.x = r.ReadFloat();
    v.y = r.ReadFloat();
    v.z = r.ReadFloat();
    return v;
}

std::uint32_t Checksum(ByteSpan bytes) {
    return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

/// Checks a layer's header against the layout and unpacks it once, so that nothing the run time
/// later reads from it lies outside what it holds.
void CheckLayer(const NavMeshLayout& layout, ByteSpan layer) {
    const std::size_t headerSize = static_cast<std::size_t>(dtAlign4(sizeof(dtTileCacheLayerHeader)));
    // Equal is refused too, since a header with no packed bytes behind it holds no grid.
    if (layer.size() <= headerSize) throw DataError("a navigation tile layer is cut short");
    dtTileCacheLayerHeader h;
    // Copied out because the layer starts wherever the preceding fields end, which need not be an
    // address aligned for the header.
    std::memcpy(&h, layer.data(), sizeof h);
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION)
        throw DataError("a navigation tile layer has the wrong signature");
    // The used range, minx to maxx and miny to maxy, is inclusive, so each maximum must be below
    // the width or height.
    if (h.tx < 0 || h.tx >= layout.tilesX || h.ty < 0 || h.ty >= layout.tilesZ || h.tlayer < 0 || h.tlayer > 255 ||
        h.width != layout.tileSize || h.height != layout.tileSize || h.minx > h.maxx || h.maxx >= h.width ||
        h.miny > h.maxy || h.maxy >= h.height || h.hmin > h.hmax)
        throw DataError("a navigation tile layer does not fit its grid");
    // Three bytes a cell: height, area and connections. A tile of 128 cells a side needs 128 * 128
    // * 3 = 49152 bytes, and the layer must unpack to exactly that.
    Bytes unpacked(static_cast<std::size_t>(h.width) * h.height * 3);
    int size = 0;
    auto& compressor = Detail::TileCompressor();
    if (dtStatusFailed(compressor.decompress(layer.data() + headerSize, static_cast<int>(layer.size() - headerSize),
                                             unpacked.data(), static_cast<int>(unpacked.size()), &size)) ||
        static_cast<std::size_t>(size) != unpacked.size())
        throw DataError("a navigation tile layer does not unpack to its size");
}

}  // namespace

// Made on the first call and kept until the program ends; callers borrow the reference and must
// not free it.
dtTileCacheCompressor& Detail::TileCompressor() {
    static ZlibCompressor compressor;
    return compressor;
}

// The order of the writes is the format: DecodeNavMeshContent must read each field in the same
// place and with the same type.
Bytes EncodeNavMeshContent(const NavMeshContent& c) {
    BinaryWriter w;
    w.WriteUInt32(Magic);
    w.WriteUInt32(Version);
    const NavMeshLayout& l = c.layout;
    WriteVector(w, l.origin);
    w.WriteFloat(l.cellSize);
    w.WriteFloat(l.cellHeight);
    w.WriteInt32(l.tileSize);
    w.WriteInt32(l.tilesX);
    w.WriteInt32(l.tilesZ);
    w.WriteFloat(l.agentHeight);
    w.WriteFloat(l.agentRadius);
    w.WriteFloat(l.agentClimb);
    w.WriteFloat(l.maxSimplificationError);
    WriteVector(w, c.boundsCenter);
    WriteVector(w, c.boundsSize);
    w.WriteInt32(static_cast<std::int32_t>(c.areaNames.size()));
    for (const auto& name : c.areaNames) w.WriteString(name);
    w.WriteInt32(static_cast<std::int32_t>(c.layers.size()));
    for (const Bytes& layer : c.layers) {
        w.WriteInt32(static_cast<std::int32_t>(layer.size()));
        w.WriteBytes(layer);
    }
    // Has to be the last write, as it covers all bytes so far, signature and version included.
    w.WriteUInt32(Checksum(w.bytes()));
    return w.Take();
}

NavMeshContent DecodeNavMeshContent(ByteSpan bytes) {
    // Signature, version and checksum take 4 bytes each. This also keeps the size - 4 below from
    // wrapping around.
    if (bytes.size() < 12) throw DataError("navigation data is cut short");
    BinaryReader r(bytes);
    // Signature and version are tested before the checksum, so that a foreign or differently
    // versioned file gets its own message instead of being called damaged.
    if (r.ReadUInt32() != Magic) throw DataError("not navigation data");
    if (std::uint32_t v = r.ReadUInt32(); v != Version)
        throw DataError("navigation data of version " + std::to_string(v) + " is not understood");
    BinaryReader tail(bytes.subspan(bytes.size() - 4));
    if (tail.ReadUInt32() != Checksum(bytes.first(bytes.size() - 4)))
        throw DataError("navigation data is damaged: its checksum does not match");
    // Leaves the checksum out, so that AtEnd at the bottom means the end of the last layer. The
    // seek passes the signature and version already read.
    BinaryReader body(bytes.first(bytes.size() - 4));
    body.Seek(8);

    NavMeshContent c;
    NavMeshLayout& l = c.layout;
    l.origin = ReadVector(body);
    l.cellSize = body.ReadFloat();
    l.cellHeight = body.ReadFloat();
    l.tileSize = body.ReadInt32();
    l.tilesX = body.ReadInt32();
    l.tilesZ = body.ReadInt32();
    l.agentHeight = body.ReadFloat();
    l.agentRadius = body.ReadFloat();
    l.agentClimb = body.ReadFloat();
    l.maxSimplificationError = body.ReadFloat();
    c.boundsCenter = ReadVector(body);
    c.boundsSize = ReadVector(body);
    auto positive = [](float f) { return std::isfinite(f) && f > 0; };
    // The checks of the form !(x >= 0) refuse NaN as well as negative numbers. Tile size and
    // counts must pass before any layer is read, because CheckLayer measures headers against them.
    if (!Finite(l.origin) || !positive(l.cellSize) || !positive(l.cellHeight) || l.tileSize < 8 || l.tileSize > 255 ||
        l.tilesX < 1 || l.tilesZ < 1 || l.tilesX > 1024 || l.tilesZ > 1024 || !positive(l.agentHeight) ||
        !(l.agentRadius >= 0) || !(l.agentClimb >= 0) || !std::isfinite(l.maxSimplificationError) ||
        !Finite(c.boundsCenter) || !Finite(c.boundsSize))
        throw DataError("navigation data has an impossible layout");

    std::int32_t areas = body.ReadInt32();
    if (areas < 0 || static_cast<std::size_t>(areas) > MaxAreas)
        throw DataError("navigation data names " + std::to_string(areas) + " areas");
    for (std::int32_t i = 0; i < areas; ++i) c.areaNames.push_back(body.ReadString());

    std::int32_t layers = body.ReadInt32();
    // Each layer takes at least the 4 bytes of its size, so 40 bytes left can hold 10 layers at
    // most; a larger count is refused before the loop starts.
    if (layers < 0 || static_cast<std::size_t>(layers) > body.remaining() / 4)
        throw DataError("navigation data counts more layers than it holds");
    for (std::int32_t i = 0; i < layers; ++i) {
        std::int32_t size = body.ReadInt32();
        // Tested before the cast below, which would turn -1 into an enormous unsigned length.
        if (size < 0) throw DataError("a navigation tile layer has a negative size");
        ByteSpan layer = body.ReadExactly(static_cast<std::size_t>(size));
        CheckLayer(l, layer);
        c.layers.emplace_back(layer.begin(), layer.end());
    }
    if (!body.AtEnd()) throw DataError("navigation data has bytes after its last layer");
    return c;
}

// Decoding finishes before the object is made, so bytes that fail a check raise DataError and
// leave no object behind.
NavMeshData* NavMeshData::FromBytes(ByteSpan bytes) {
    return Object::New<NavMeshData>(DecodeNavMeshContent(bytes));
}

// The two bounds are registered with a getter alone, while position and rotation also get a
// setter: placement may change, the baked extent may not.
void DescribeNavMeshData(TypeRegistry& types) {
    types.Class<NavMeshData>("Tessel.NavMeshData")
        .Base<Object>()
        .Function<[](const Bytes& bytes) { return NavMeshData::FromBytes(bytes); }>("FromBytes")
        .Property<&NavMeshData::sourceBoundsCenter>("sourceBoundsCenter")
        .Property<&NavMeshData::sourceBoundsSize>("sourceBoundsSize")
        .Property<&NavMeshData::position, &NavMeshData::set_position>("position")
        .Property<&NavMeshData::rotation, &NavMeshData::set_rotation>("rotation");
}

}  // namespace Tessel
