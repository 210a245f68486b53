#pragma once

struct dtTileCacheCompressor;

namespace Tessel::Detail {

/// The one compressor of tile layers, shared by baking and the run time. It never writes beyond the
/// buffer it is given; loading checks that every layer unpacks to exactly its grid.
dtTileCacheCompressor& TileCompressor();

}  // namespace Tessel::Detail
