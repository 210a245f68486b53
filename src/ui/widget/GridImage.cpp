/*
 * Turns a flat list of integers into one mesh of textured quads. UpdateMesh checks and unpacks the
 * list, stores the grid and tile sizes and marks the vertices dirty; OnPopulateMesh later builds
 * the quads from that stored state and the current rectangle.
 */
#include "ui/widget/GridImage.h"

#include <algorithm>

#include "base/VLogger.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Texture.h"

namespace Vesk::VeskEngine::UI {

void GridImage::UpdateMesh(const std::vector<std::int32_t>& gridInfo, std::int32_t raw, std::int32_t colum,
                           std::int32_t tRows, std::int32_t tCols, float _offset) {
    // Sizes below 1 must not get through, since they become divisors here and in OnPopulateMesh.
    if (gridInfo.empty() || tCols < 1 || tRows < 1 || raw < 1 || colum < 1 || gridInfo.size() % span != 0) {
        Base::VLogger::Error("请检查数据是否为空，行列是否大于0");
        return;
    }
    _maxGridX = raw;
    _maxGridY = colum;
    // Size of one tile in texture coordinates: a sheet of 4 rows gives 0.25.
    _rawOffset = 1.0f / static_cast<float>(tRows);
    _colOffset = 1.0f / static_cast<float>(tCols);
    _textureOffset = _offset;
    _gridList.clear();
    for (std::size_t i = 0; i < gridInfo.size(); i += span)
        _gridList.push_back({gridInfo[i], gridInfo[i + 1], gridInfo[i + 2], gridInfo[i + 3], gridInfo[i + 4]});
    // The product is taken in 64 bits because two large 32-bit sizes could overflow.
    if (static_cast<std::int64_t>(_gridList.size()) == std::int64_t{raw} * colum)
        SetVerticesDirty();
    else
        Base::VLogger::Error("数据不等于行列乘积");
}

Tessel::Texture* GridImage::mainTexture() const {
    return Tessel::Texture2D::whiteTexture();
}

void GridImage::OnPopulateMesh(std::vector<Tessel::Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    const Tessel::Rect r = rectTransform() ? rectTransform()->rect() : Tessel::Rect();
    const float cw = r.width / static_cast<float>(_maxGridX), ch = r.height / static_cast<float>(_maxGridY);
    const float co = _colOffset, ro = _rawOffset, o = _textureOffset;
    for (const GridInfo& cell : _gridList) {
        // A cell outside the grid is left out; the others keep their places, as each position
        // comes from the cell's own x and y.
        if (cell.x < 0 || cell.x >= _maxGridX || cell.y < 0 || cell.y >= _maxGridY) continue;
        const Tessel::Color color(1, 1, 1, static_cast<float>(std::clamp(cell._a, 0, 1)));
        const float x = r.x + cw * static_cast<float>(cell.x), y = r.y + ch * static_cast<float>(cell.y);
        const auto c = static_cast<float>(cell._c), row = static_cast<float>(cell._r);
        // Tile numbers start at 1, hence the minus one. Column 2 of 4 with an inset of 0.01 spans
        // 0.26 to 0.49.
        const Tessel::Vector2 t0{(c - 1) * co + o, (row - 1) * ro + o}, t1{c * co - o, (row - 1) * ro + o},
            t2{c * co - o, row * ro - o}, t3{(c - 1) * co + o, row * ro - o};
        // Indices count from this cell's first vertex; its four corners form two triangles sharing
        // the diagonal from base to base + 2.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({{x, y, 0}, color, t0});
        vertices.push_back({{x, y + ch, 0}, color, t1});
        vertices.push_back({{x + cw, y + ch, 0}, color, t2});
        vertices.push_back({{x + cw, y, 0}, color, t3});
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
}

void DescribeGridImage(Tessel::TypeRegistry& types) {
    Tessel::DescribeComponent<GridImage>(types, "Vesk.VeskEngine.UI.GridImage")
        .Base<Tessel::Graphic>()
        .Method<&GridImage::UpdateMesh>("UpdateMesh")
        .Property<&GridImage::mainTexture>("mainTexture");
}

}  // namespace Vesk::VeskEngine::UI
