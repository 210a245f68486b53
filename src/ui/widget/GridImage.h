#pragma once

#include <cstdint>
#include <vector>

#include "engine/canvas/Graphic.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::UI {

/// One cell of a GridImage: its column and row in the grid (from 0), the tile's row and column in
/// the sheet (from 1), and alpha (0 hides it, 1 or more draws it opaque).
struct GridInfo {
    std::int32_t x = 0, y = 0, _r = 1, _c = 1, _a = 1;
};

/// A grid of cells drawn in one mesh, each a tile cut from a tile sheet, from a flat list of five
/// integers a cell. The sheet comes with the template's material (as "_TileTex" for the
/// interface's grid shader); the graphic's own texture is always the plain white one. Main thread only.
class GridImage : public Tessel::Graphic {
public:
    static constexpr std::int32_t span = 5;

    /// Takes the cells for a grid of `raw` x `colum` cells over a sheet of `tRows` x `tCols`
    /// tiles, each tile's texture rectangle inset by `_offset`. Refused (and logged) when empty,
    /// a size is below 1, or the list is no whole number of cells; drawn only when it holds
    /// exactly raw x colum cells.
    void UpdateMesh(const std::vector<std::int32_t>& gridInfo, std::int32_t raw, std::int32_t colum, std::int32_t tRows,
                    std::int32_t tCols, float _offset);
    Tessel::Texture* mainTexture() const override;

    const std::vector<GridInfo>& cells() const { return _gridList; }

protected:
    void OnPopulateMesh(std::vector<Tessel::Vertex>& vertices, std::vector<std::uint32_t>& indices) override;

private:
    std::vector<GridInfo> _gridList;
    std::int32_t _maxGridX = 1, _maxGridY = 1;
    float _rawOffset = 0, _colOffset = 0, _textureOffset = 0;
};

void DescribeGridImage(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
