#pragma once

#include <cstdint>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/scene/Component.h"

namespace Tessel {

/// Sizes a layout group asks of an element; -1 leaves one to the element's own content.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

struct RectOffset {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    RectOffset() = default;
    RectOffset(std::int32_t l, std::int32_t r, std::int32_t t, std::int32_t b) : left(l), right(r), top(t), bottom(b) {}
};

/// Places the active children of its element; the canvas stage does it every frame, changing only
/// what moved. A child's size is its layout element's preferred size, a text's preferred size, or
/// its own.
class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    /// Places the children now.
    virtual void SetLayout() = 0;

    /// Every enabled group, parents before children.
    static void LayoutAll();

    void OnEnable() override;
    void OnDisable() override;

protected:
    std::vector<RectTransform*> Children() const;
    static Vector2 PreferredSize(RectTransform* child);
    /// Puts a child's top left corner at (x, y) below and right of the group's top left, with a size.
    void Place(RectTransform* child, float x, float y, Vector2 size) const;
};

/// Children one under another (vertical) or one beside another (horizontal), with spacing; the
/// children's width (height) can be set to fill the group.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    void SetLayout() override;

protected:
    virtual bool vertical() const = 0;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
protected:
    bool vertical() const override { return true; }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
protected:
    bool vertical() const override { return false; }
};

enum class GridConstraint : std::int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
enum class GridAxis : std::int32_t { Horizontal = 0, Vertical = 1 };

/// Children in cells of one size, filled row by row (or column by column).
class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100}, spacing;
    GridConstraint constraint = GridConstraint::Flexible;
    std::int32_t constraintCount = 2;
    GridAxis startAxis = GridAxis::Horizontal;
    void SetLayout() override;
};

}  // namespace Tessel
