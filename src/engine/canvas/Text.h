#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/canvas/Graphic.h"

namespace Tessel {

struct CanvasFields;

class Font;

enum class TextAnchor : std::int32_t {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class HorizontalWrapMode : std::int32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : std::int32_t { Truncate = 0, Overflow = 1 };
enum class FontStyle : std::int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct TextGenerationSettings {
    Font* font = nullptr;
    std::int32_t fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::white();
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    /// <sprite=n> takes a square of the font's size for the n-th sprite of a sprite asset.
    bool spriteTags = false;
    /// The rectangle laid out in, and the point of it at the origin (0..1 each way).
    Vector2 generationExtents, pivot{0.5f, 0.5f};
    /// Pixels to one unit of the text's space. Sizes (markup too) and extents are in the text's
    /// units; the layout is made in pixels, and every position and measure it gives is in pixels.
    float scaleFactor = 1;
};

struct UILineInfo {
    std::int32_t startCharIdx = 0;
    float height = 0, topY = 0;
};

/// Where a sprite tag was laid out: the character that stands for it, the sprite's number and
/// its square.
struct InlineSprite {
    std::int32_t charIndex = 0, spriteIndex = 0;
    Rect box;
};

struct UICharInfo {
    Vector2 cursorPos;
    float charWidth = 0;
};

/// Lays out a text: four vertices for each character of the string, markup included (top left,
/// top right, bottom right, bottom left; a character that shows nothing has all four at its pen
/// position), the lines and the characters' pen positions. Tags in rich text: <color=#rrggbb>,
/// <color=#rrggbbaa>, <color="#rrggbb">, a colour name, </color>, <size=n>, </size>, <b>, </b> (bold),
/// <i>, </i>; anything else is shown as written. Invalid UTF-8 shows U+FFFD.
class TextGenerator {
public:
    bool Populate(const std::string& text, const TextGenerationSettings& settings);
    float GetPreferredWidth(const std::string& text, TextGenerationSettings settings);
    float GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings);

    const std::vector<Vertex>& verts() const { return _verts; }
    const std::vector<UILineInfo>& lines() const { return _lines; }
    const std::vector<UICharInfo>& characters() const { return _chars; }
    const std::vector<InlineSprite>& sprites() const { return _sprites; }
    std::int32_t vertexCount() const { return static_cast<std::int32_t>(_verts.size()); }
    std::int32_t lineCount() const { return static_cast<std::int32_t>(_lines.size()); }
    std::int32_t characterCount() const { return static_cast<std::int32_t>(_chars.size()); }
    /// The box of what was laid out, in the same space as the vertices.
    Rect rectExtents() const { return _extents; }

private:
    std::vector<Vertex> _verts;
    std::vector<UILineInfo> _lines;
    std::vector<UICharInfo> _chars;
    std::vector<float> _lineWidths;
    std::vector<InlineSprite> _sprites;
    Rect _extents;
};

/// A text in a font (the system's Latin and Chinese one unless set), laid out in its rectangle.
class Text : public Graphic {
public:
    const std::string& text() const { return _text; }
    void set_text(const std::string& text);
    Font* font() const;
    void set_font(Font* font);
    std::int32_t fontSize() const { return _fontSize; }
    void set_fontSize(std::int32_t size);
    FontStyle fontStyle() const { return _fontStyle; }
    void set_fontStyle(FontStyle style);
    TextAnchor alignment() const { return _alignment; }
    void set_alignment(TextAnchor anchor);
    bool supportRichText() const { return _richText; }
    void set_supportRichText(bool on);
    HorizontalWrapMode horizontalOverflow() const { return _horizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode verticalOverflow() const { return _verticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode mode);
    float lineSpacing() const { return _lineSpacing; }
    void set_lineSpacing(float spacing);

    /// Width on one line (no wrapping), and height when wrapped at the current width, in the
    /// text's units.
    float preferredWidth();
    float preferredHeight();
    /// Screen pixels to one unit of the text's space: its canvas's scale factor (1 outside a
    /// canvas). The layout is made at that resolution and its positions are in pixels.
    float pixelsPerUnit() const;
    /// With best fit on, the text is laid out at the largest size from bestFitMinSize to
    /// bestFitMaxSize at which it fits its rectangle (the smallest when none fits).
    bool bestFit() const { return _bestFit; }
    void set_bestFit(bool on);
    std::int32_t bestFitMinSize() const { return _bestFitMinSize; }
    void set_bestFitMinSize(std::int32_t size);
    std::int32_t bestFitMaxSize() const { return _bestFitMaxSize; }
    void set_bestFitMaxSize(std::int32_t size);
    /// The generator of the last layout drawn.
    TextGenerator& cachedTextGenerator() { return _generator; }
    virtual TextGenerationSettings GetGenerationSettings(Vector2 extents) const;

    Texture* mainTexture() const override;

protected:
    void OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) override;
    bool MeshStale() const override;

private:
    friend struct CanvasFields;
    std::string _text;
    Ref<Font> _font;
    std::int32_t _fontSize = 14;
    FontStyle _fontStyle = FontStyle::Normal;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _richText = true;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Truncate;
    float _lineSpacing = 1;
    bool _bestFit = false;
    std::int32_t _bestFitMinSize = 10, _bestFitMaxSize = 40;
    TextGenerator _generator;
    std::uint32_t _atlasVersion = 0;
    float _laidOutPixelsPerUnit = 0;  // a change of the canvas's scale lays the text out again
};

}  // namespace Tessel
