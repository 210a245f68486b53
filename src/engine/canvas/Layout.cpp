/*
 * Arranges the children of layout groups by setting their anchors, sizes and positions. Enabled
 * groups sit in one list; LayoutAll goes through a sorted copy from the root downwards, so a
 * nested group measures a rectangle its parent has already set. A group's SetLayout gathers the
 * children, works out sizes inside the padding and hands them to Place. Offsets run right and down
 * from the group's top left corner until Place turns them into anchored positions.
 */
#include "engine/canvas/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"

namespace Tessel {

namespace {
std::vector<LayoutGroup*>& Enabled() {
    static std::vector<LayoutGroup*> groups;
    return groups;
}
}  // namespace

void LayoutGroup::OnEnable() {
    Enabled().push_back(this);
}
void LayoutGroup::OnDisable() {
    std::erase(Enabled(), this);
}

void LayoutGroup::LayoutAll() {
    auto groups = Enabled();
    auto depth = [](const LayoutGroup* g) {
        int d = 0;
        for (const Transform* t = g->transform(); t; t = t->parent()) ++d;
        return d;
    };
    // Depth counts the transforms up to the root, so a root has 1 and its child 2. The sort is
    // stable: groups of equal depth keep the order in which they were enabled.
    std::stable_sort(groups.begin(), groups.end(), [&](LayoutGroup* a, LayoutGroup* b) { return depth(a) < depth(b); });
    for (LayoutGroup* g : groups) g->SetLayout();
}

std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> out;
    for (Transform* t : transform()->children()) {
        auto* rt = dynamic_cast<RectTransform*>(t);
        if (!rt || !rt->sceneObject()->activeInHierarchy()) continue;
        // A disabled LayoutElement is treated as absent, so its ignoreLayout has no effect.
        if (auto* e = rt->sceneObject()->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

Vector2 LayoutGroup::PreferredSize(RectTransform* child) {
    // Later sources override earlier ones: the rectangle, then the text, then the preferred size,
    // and the minimum last as a lower bound. A text 80 wide with preferredWidth 60 and minWidth 70
    // ends at 70. Negative means unset, while 0 is a real size.
    Vector2 size = child->rect().size();
    if (auto* text = child->sceneObject()->GetComponent<Text>())
        size = {text->preferredWidth(), text->preferredHeight()};
    if (auto* e = child->sceneObject()->GetComponent<LayoutElement>(); e && e->enabled()) {
        if (e->preferredWidth >= 0) size.x = e->preferredWidth;
        if (e->preferredHeight >= 0) size.y = e->preferredHeight;
        if (e->minWidth >= 0) size.x = std::max(size.x, e->minWidth);
        if (e->minHeight >= 0) size.y = std::max(size.y, e->minHeight);
    }
    return size;
}

void LayoutGroup::Place(RectTransform* child, float x, float y, Vector2 size) const {
    const Vector2 topLeft{0, 1};
    // Each value is compared before it is set, so a child already in place gets no setter call
    // although this runs every frame.
    if (!(child->anchorMin() == topLeft)) child->set_anchorMin(topLeft);
    if (!(child->anchorMax() == topLeft)) child->set_anchorMax(topLeft);
    if (!(child->sizeDelta() == size)) child->set_sizeDelta(size);
    const Vector2 pivot = child->pivot();
    // The anchored position is that of the pivot, with y up. For x 10, y 20, size 100 by 40 and a
    // centred pivot it is (10 + 50, -20 - 20) = (60, -40).
    const Vector2 at{x + size.x * pivot.x, -y - size.y * (1 - pivot.y)};
    if (!(child->anchoredPosition() == at)) child->set_anchoredPosition(at);
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    auto* self = dynamic_cast<RectTransform*>(transform());
    if (!self) return;
    const auto children = Children();
    const Rect r = self->rect();
    const float innerW = r.width - static_cast<float>(padding.left + padding.right);
    const float innerH = r.height - static_cast<float>(padding.top + padding.bottom);
    const bool v = vertical();
    std::vector<Vector2> sizes;
    float total = 0;
    for (RectTransform* c : children) {
        Vector2 s = PreferredSize(c);
        // Control and expansion act across the stacking direction alone: width in a vertical
        // group, height in a horizontal one. With expansion the child fills the inner size,
        // otherwise it is merely capped at it.
        if (v && childControlWidth) s.x = childForceExpandWidth ? innerW : std::min(s.x, innerW);
        if (!v && childControlHeight) s.y = childForceExpandHeight ? innerH : std::min(s.y, innerH);
        sizes.push_back(s);
        total += v ? s.y : s.x;
    }
    // Gaps lie between children, so three children with spacing 10 add 20. The maximum with 1
    // keeps the unsigned subtraction from wrapping when there are none.
    total += spacing * static_cast<float>(std::max<std::size_t>(children.size(), 1) - 1);
    // The alignment's value is read as a cell of a three by three grid counted row by row: 5 gives
    // column 2, row 1. Times 0.5, these become shares of 0, a half or all of the free space.
    const int column = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
    const float along = v ? innerH - total : innerW - total;
    // With 300 inside, 200 used and the middle alignment the pen starts at 50. Children that need
    // more than the group has start at the padding, not before it.
    float pen = static_cast<float>(v ? row : column) * 0.5f * std::max(0.0f, along);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Vector2 s = sizes[i];
        const float across =
            v ? (innerW - s.x) * static_cast<float>(column) * 0.5f : (innerH - s.y) * static_cast<float>(row) * 0.5f;
        if (v)
            Place(children[i], static_cast<float>(padding.left) + across, static_cast<float>(padding.top) + pen, s);
        else
            Place(children[i], static_cast<float>(padding.left) + pen, static_cast<float>(padding.top) + across, s);
        pen += (v ? s.y : s.x) + spacing;
    }
}

void GridLayoutGroup::SetLayout() {
    auto* self = dynamic_cast<RectTransform*>(transform());
    if (!self) return;
    const auto children = Children();
    const Rect r = self->rect();
    const float innerW = r.width - static_cast<float>(padding.left + padding.right);
    const float innerH = r.height - static_cast<float>(padding.top + padding.bottom);
    const auto n = static_cast<std::int32_t>(children.size());
    std::int32_t columns = 1, rows = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        // The count becomes a divisor in the next line, so it is at least 1. Rows are rounded up:
        // 7 children in 3 columns give (7 + 2) / 3 = 3.
        columns = std::max(1, constraintCount);
        rows = (n + columns - 1) / columns;
    } else if (constraint == GridConstraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        columns = (n + rows - 1) / rows;
    } else {
        // The last cell needs no gap after it, so one spacing is added before dividing. With 320
        // inside, cells of 100 and spacing 10: 330 / 110 = 3 columns. The 0.001 keeps an exact fit
        // from falling to 2 through rounding, and a group narrower than a cell still gets one
        // column.
        columns = std::max(
            1, static_cast<std::int32_t>(std::floor((innerW + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
        rows = std::max(1, (n + columns - 1) / columns);
        // Filling downwards, the height decides how many rows fit, and the column count follows
        // from the children.
        if (startAxis == GridAxis::Vertical) {
            rows = std::max(
                1, static_cast<std::int32_t>(std::floor((innerH + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
            columns = std::max(1, (n + rows - 1) / rows);
        }
    }
    const float usedW = static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
    const float usedH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    const int column = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
    // The block of cells is aligned as a whole; a last row that is not full starts at the same
    // left edge as the others.
    const float x0 = static_cast<float>(padding.left) + (innerW - usedW) * static_cast<float>(column) * 0.5f;
    const float y0 = static_cast<float>(padding.top) + (innerH - usedH) * static_cast<float>(row) * 0.5f;
    for (std::int32_t i = 0; i < n; ++i) {
        // With 3 columns filled along rows, child 5 goes to column 2, row 1; with 3 rows filled
        // along columns, it goes to column 1, row 2.
        const std::int32_t cx = startAxis == GridAxis::Horizontal ? i % columns : i / rows;
        const std::int32_t cy = startAxis == GridAxis::Horizontal ? i / columns : i % rows;
        Place(children[static_cast<std::size_t>(i)], x0 + static_cast<float>(cx) * (cellSize.x + spacing.x),
              y0 + static_cast<float>(cy) * (cellSize.y + spacing.y), cellSize);
    }
}

}  // namespace Tessel
