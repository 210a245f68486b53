/*
 * Turns a UTF-8 string into positioned glyph quads and builds the text component's mesh from them.
 * Populate decodes the string, has Analyse give each code point its colour, size and glyph, cuts
 * the items into lines and places them from the top line down. One item stands for one code point
 * throughout, so a character's index also finds its pen position and its four vertices. The
 * generator works in pixels with y upwards; the component passes in the canvas scale and divides
 * the results by it.
 */
#include "engine/canvas/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Font.h"
#include "engine/render/Texture.h"

namespace Tessel {

namespace {

// One decoded code point, tag characters included. Items flagged as markup keep their slot, so
// indices still match the string, but they take no width and draw nothing. A sprite of 0 or more
// marks the item that stands for an inline sprite.
struct Item {
    char32_t cp = 0;
    bool markup = false, italic = false;
    std::int32_t sprite = -1;
    Color color;
    std::int32_t size = 14;
    GlyphInfo glyph;
    bool bold = false;
};

bool Breakable(char32_t cp) {
    return cp == U' ' || cp == U'\t';
}
// Characters that may start a new line without a space before them. The range runs from the CJK
// radicals to the full-width forms, kana and Hangul included; code points above it break at
// spaces, like Latin words.
bool Ideographic(char32_t cp) {
    return cp >= 0x2E80 && cp <= 0xFFEF;
}

std::string Narrow(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Accepts a lower-case name from the table, #rrggbb or #rrggbbaa, with or without a matching pair
// of quotes. An empty result makes the caller show the tag as written.
std::optional<Color> ParseColor(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    static const std::pair<const char*, Color> names[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},      {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"lime", {0, 1, 0, 1}},
    };
    for (const auto& [name, c] : names)
        if (value == name) return c;
    if (value.empty() || value[0] != '#' || (value.size() != 7 && value.size() != 9)) return std::nullopt;
    std::uint32_t rgba = 0;
    const char* first = value.data() + 1;
    const char* last = value.data() + value.size();
    auto [end, ec] = std::from_chars(first, last, rgba, 16);
    if (ec != std::errc() || end != last) return std::nullopt;
    // Six digits get an opaque alpha so that both forms unpack alike: #FF8000 becomes 0xFF8000FF,
    // which gives red 1, green 128/255, blue 0 and alpha 1.
    if (value.size() == 7) rgba = (rgba << 8) | 0xFF;
    return Color(static_cast<float>((rgba >> 24) & 0xFF) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f);
}

/// The characters with their colour, size and glyph; markup recognised in rich text.
std::vector<Item> Analyse(const std::u32string& chars, const TextGenerationSettings& s) {
    std::vector<Item> items(chars.size());
    // The colour and size stacks start with the settings' own values, and closing tags leave that
    // first entry, so back() is valid even when a text closes more tags than it opens.
    std::vector<Color> colors{s.color};
    // Rounds a size in text units to whole pixels, at least 1: size 14 at a scale of 1.5 gives 21.
    const auto scaled = [&](std::int32_t size) {
        return std::max(1, static_cast<std::int32_t>(std::lround(static_cast<float>(size) * s.scaleFactor)));
    };
    std::vector<std::int32_t> sizes{scaled(s.fontSize)};
    bool italic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    const bool bold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    // Counts rather than flags, so nested tags close one at a time: after two opening b tags and
    // one closing one the text is still bold.
    int italics = 0, bolds = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (s.richText && chars[i] == U'<') {
            // No known tag is longer than this: looking further for its '>' would make a text full of
            // '<' cost the square of its length.
            constexpr std::size_t LongestTag = 32;
            const auto from = chars.begin() + static_cast<std::ptrdiff_t>(i) + 1;
            const auto to = chars.begin() + static_cast<std::ptrdiff_t>(std::min(chars.size(), i + LongestTag + 2));
            const auto found = std::find(from, to, U'>');
            const std::size_t close =
                found == to ? std::u32string::npos : static_cast<std::size_t>(found - chars.begin());
            if (close != std::u32string::npos) {
                const std::string tag = Narrow(chars.substr(i + 1, close - i - 1));
                bool known = true;
                if (tag.starts_with("color=")) {
                    if (auto c = ParseColor(tag.substr(6)))
                        colors.push_back(*c);
                    else
                        known = false;
                } else if (tag == "/color") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.starts_with("size=")) {
                    int n = 0;
                    auto [end, ec] = std::from_chars(tag.data() + 5, tag.data() + tag.size(), n);
                    // The rest of the tag must be a positive number and nothing else. It is capped
                    // before scaling, so a size of 9999 at a scale of 2 gives 512 pixels.
                    if (ec == std::errc() && end == tag.data() + tag.size() && n > 0)
                        sizes.push_back(scaled(std::min(n, 256)));
                    else
                        known = false;
                } else if (s.spriteTags && tag.starts_with("sprite=")) {
                    int n = -1;
                    auto [end, ec] = std::from_chars(tag.data() + 7, tag.data() + tag.size(), n);
                    if (ec == std::errc() && end == tag.data() + tag.size() && n >= 0) {
                        for (std::size_t k = i; k <= close; ++k)
                            items[k] = Item{chars[k], true, false, -1, colors.back(), sizes.back(), {}};
                        // The tag's first character stands for the sprite: a square as wide as the text is high.
                        Item& image = items[i];
                        image.markup = false;
                        image.sprite = n;
                        const auto side = static_cast<float>(sizes.back());
                        image.glyph = GlyphInfo{0, side, side, side, side, {}};
                        // Sprite tags leave the loop here, because the shared code below would
                        // flag the first character as markup again.
                        i = close;
                        continue;
                    }
                    known = false;
                } else if (tag == "/size") {
                    if (sizes.size() > 1) sizes.pop_back();
                } else if (tag == "i") {
                    ++italics;
                } else if (tag == "/i") {
                    italics = std::max(0, italics - 1);
                } else if (tag == "b") {
                    ++bolds;
                } else if (tag == "/b") {
                    bolds = std::max(0, bolds - 1);
                } else {
                    known = false;
                }
                if (known) {
                    for (std::size_t k = i; k <= close; ++k)
                        items[k] = Item{chars[k], true, false, -1, colors.back(), sizes.back(), {}};
                    i = close;
                    continue;
                }
            }
        }
        Item& item = items[i];
        item.cp = chars[i];
        item.color = colors.back();
        item.size = sizes.back();
        item.italic = italic || italics > 0;
        item.bold = bold || bolds > 0;
        if (chars[i] != U'\n') item.glyph = s.font->Glyph(chars[i], item.size, item.bold);
    }
    return items;
}

}  // namespace

bool TextGenerator::Populate(const std::string& text, const TextGenerationSettings& s) {
    _verts.clear();
    _lines.clear();
    _chars.clear();
    _lineWidths.clear();
    _sprites.clear();
    _extents = {};
    if (!s.font) return false;
    const std::u32string chars = DecodeUtf8(text);
    const std::vector<Item> items = Analyse(chars, s);
    const float width = s.generationExtents.x * s.scaleFactor, height = s.generationExtents.y * s.scaleFactor;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;

    // Lines as ranges of items.
    struct Line {
        std::size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    // Each pass takes one line from start; next is where the following one begins, and
    // items.size() + 1 means the text ran out. Start may equal the size, which gives an empty
    // text, or one that ends in a line feed, its empty line.
    while (start <= items.size()) {
        float pen = 0, lineWidth = 0;
        std::size_t i = start, lastBreak = start, end = items.size(), next = items.size() + 1;
        for (; i < items.size(); ++i) {
            const Item& it = items[i];
            if (it.markup) continue;
            if (it.cp == U'\n') {
                end = i;
                next = i + 1;
                break;
            }
            // A line takes at least one item however narrow the rectangle is; without the i >
            // start test the same item would be broken off forever. The 0.01 absorbs rounding, so
            // a text does not wrap at its own measured width.
            if (wrap && pen + it.glyph.advance > width + 0.01f && i > start) {
                if (Ideographic(it.cp) || lastBreak == start) lastBreak = i;
                end = lastBreak;
                next = lastBreak;
                while (next < items.size() && Breakable(items[next].cp)) ++next;  // the break eats its spaces
                break;
            }
            // A break point is the index at which the next line would start: after a space, but at
            // an ideographic character itself.
            if (Breakable(it.cp))
                lastBreak = i + 1;
            else if (Ideographic(it.cp))
                lastBreak = i;
            pen += it.glyph.advance;
        }
        // The line's width without trailing spaces.
        pen = 0;
        // Measured again up to the final end, since the loop above may have run past the break.
        // Trailing spaces add to pen but not to lineWidth, so they do not push centred or
        // right-aligned lines aside.
        for (std::size_t k = start; k < end && k < items.size(); ++k) {
            if (items[k].markup) continue;
            pen += items[k].glyph.advance;
            if (!Breakable(items[k].cp)) lineWidth = pen;
        }
        lines.push_back({start, std::min(end, items.size()), lineWidth});
        _lineWidths.push_back(lineWidth);
        if (next > items.size()) break;
        start = next;
        // A break that swallowed the last spaces leaves nothing to lay out, so no empty line
        // follows. After a final line feed one does: a letter and a line feed make two lines.
        if (start == items.size() && (items.empty() || items.back().cp != U'\n')) break;
    }

    // Heights, then the block's place in the rectangle.
    std::vector<float> heights, ascents;
    float total = 0;
    for (const Line& line : lines) {
        std::int32_t size = 0;
        for (std::size_t k = line.begin; k < line.end; ++k)
            if (!items[k].markup) size = std::max(size, items[k].size);
        if (size == 0) size = s.fontSize;
        heights.push_back(s.font->LineHeight(size) * s.lineSpacing);
        ascents.push_back(s.font->Ascender(size));
        total += heights.back();
    }
    // The rectangle's lower left corner when the pivot is the origin: 200 by 100 with a pivot of
    // 0.5 each way starts at (-100, -50).
    const float x0 = -s.pivot.x * width, y0 = -s.pivot.y * height;
    // The anchors are numbered row by row from the upper left, three to a row: MiddleRight is 5,
    // so column 2 and row 1.
    const int column = static_cast<int>(s.textAnchor) % 3, row = static_cast<int>(s.textAnchor) / 3;
    // Top edge of the first line. With y0 = -50, a height of 100 and lines of 40 in total, a
    // middle anchor gives -50 + 70 = 20, and the block runs from 20 down to -20.
    float top = row == 0 ? y0 + height : row == 1 ? y0 + (height + total) / 2 : y0 + total;

    _verts.assign(items.size() * 4, Vertex{});
    _chars.assign(items.size(), UICharInfo{});
    float minX = 0, maxX = 0;
    bool any = false;
    std::size_t placedEnd = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        // A line whose bottom falls below the rectangle is not drawn, unless it is the first. It
        // still gets its line entry and pen positions, so the indices stay complete.
        const bool truncated =
            s.verticalOverflow == VerticalWrapMode::Truncate && l > 0 && top - heights[l] < y0 - 0.01f;
        const float lineX = x0 + (width - line.width) * (column == 0 ? 0.0f : column == 1 ? 0.5f : 1.0f);
        _lines.push_back({static_cast<std::int32_t>(line.begin), heights[l], top});
        const float baseline = top - ascents[l];
        float pen = lineX;
        // Characters from where this line starts to where the next one does (spaces eaten by a break included).
        const std::size_t stop = l + 1 < lines.size() ? lines[l + 1].begin : items.size();
        for (std::size_t k = line.begin; k < stop; ++k) {
            const Item& it = items[k];
            _chars[k] = {{pen, top}, it.markup ? 0.0f : it.glyph.advance};
            Vertex* q = &_verts[k * 4];
            // Each character starts as a quad folded to its pen point, and a visible glyph
            // overwrites it below. Sprites stay folded, as they are reported through the sprite
            // list.
            for (int c = 0; c < 4; ++c) q[c] = {{pen, baseline, 0}, it.color, {0, 0}};
            if (it.sprite >= 0 && !truncated && k < line.end) {
                const float side = it.glyph.width, bottom = baseline - s.font->Descender(it.size) * 0.5f;
                _sprites.push_back({static_cast<std::int32_t>(k), it.sprite, Rect(pen, bottom, side, side)});
            } else if (!it.markup && it.glyph.width > 0 && !truncated && k < line.end) {
                const GlyphInfo& g = it.glyph;
                const float gx0 = pen + g.left, gx1 = gx0 + g.width, gy1 = baseline + g.top, gy0 = gy1 - g.height;
                // Italics slant the quad about the baseline: a corner 10 pixels above it moves 2
                // to the right, one 5 below it moves 1 to the left.
                const float shear = it.italic ? 0.2f : 0.0f;
                const float u0 = g.uv.xMin(), u1 = g.uv.xMax(), vTop = g.uv.y + g.uv.height, vBottom = g.uv.y;
                q[0] = {{gx0 + (gy1 - baseline) * shear, gy1, 0}, it.color, {u0, vTop}};
                q[1] = {{gx1 + (gy1 - baseline) * shear, gy1, 0}, it.color, {u1, vTop}};
                q[2] = {{gx1 + (gy0 - baseline) * shear, gy0, 0}, it.color, {u1, vBottom}};
                q[3] = {{gx0 + (gy0 - baseline) * shear, gy0, 0}, it.color, {u0, vBottom}};
                minX = any ? std::min(minX, gx0) : gx0;
                maxX = any ? std::max(maxX, gx1) : gx1;
                any = true;
            }
            // Spaces swallowed by a break, and the line feed, lie past line.end, so they rest at
            // the end of the line without moving the pen.
            if (!it.markup && k < line.end) pen += it.glyph.advance;
        }
        placedEnd = stop;
        top -= heights[l];
    }
    (void)placedEnd;
    // By now top has come down to the bottom of the last line, truncated lines included. The width
    // covers the glyphs before slanting and is 0 when none was drawn.
    _extents = Rect(any ? minX : x0, top, any ? maxX - minX : 0, _lines.empty() ? 0 : _lines.front().topY - top);
    return true;
}

// Gives the widest line in pixels when nothing wraps; line feeds still divide the text. A separate
// generator does the measuring, so this one's last layout stays untouched.
float TextGenerator::GetPreferredWidth(const std::string& text, TextGenerationSettings settings) {
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.generationExtents = {0, 0};
    TextGenerator measure;
    measure.Populate(text, settings);
    float widest = 0;
    for (float w : measure._lineWidths) widest = std::max(widest, w);
    return widest;
}

// Keeps the extents and the wrap mode, so this is the height of the text wrapped at the given
// width, in pixels.
float TextGenerator::GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    TextGenerator measure;
    measure.Populate(text, s);
    float h = 0;
    for (const UILineInfo& line : measure._lines) h += line.height;
    return h;
}

// The text component ---------------------------------------------------------------------------------------

void Text::set_text(const std::string& text) {
    if (text == _text) return;
    _text = text;
    SetVerticesDirty();
}

Font* Text::font() const {
    return _font ? _font.Get() : Font::Default();
}
void Text::set_font(Font* font) {
    _font = font;
    SetVerticesDirty();
}

#define TESSEL_TEXT_SETTER(name, field, type) \
    void Text::name(type value) {             \
        (field) = value;                      \
        SetVerticesDirty();                   \
    }
TESSEL_TEXT_SETTER(set_fontSize, _fontSize, std::int32_t)
TESSEL_TEXT_SETTER(set_fontStyle, _fontStyle, FontStyle)
TESSEL_TEXT_SETTER(set_alignment, _alignment, TextAnchor)
TESSEL_TEXT_SETTER(set_supportRichText, _richText, bool)
TESSEL_TEXT_SETTER(set_horizontalOverflow, _horizontalOverflow, HorizontalWrapMode)
TESSEL_TEXT_SETTER(set_verticalOverflow, _verticalOverflow, VerticalWrapMode)
TESSEL_TEXT_SETTER(set_lineSpacing, _lineSpacing, float)
TESSEL_TEXT_SETTER(set_bestFit, _bestFit, bool)
TESSEL_TEXT_SETTER(set_bestFitMinSize, _bestFitMinSize, std::int32_t)
TESSEL_TEXT_SETTER(set_bestFitMaxSize, _bestFitMaxSize, std::int32_t)
#undef TESSEL_TEXT_SETTER

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s;
    s.fontSize = _fontSize;
    s.fontStyle = _fontStyle;
    s.textAnchor = _alignment;
    s.richText = _richText;
    s.horizontalOverflow = _horizontalOverflow;
    s.verticalOverflow = _verticalOverflow;
    s.lineSpacing = _lineSpacing;
    s.font = font();
    s.color = color();
    s.generationExtents = extents;
    s.scaleFactor = pixelsPerUnit();
    if (const RectTransform* rt = rectTransform()) s.pivot = rt->pivot();
    // Without a real rectangle there is nothing to fit, so preferredWidth, which passes zero
    // extents, measures at the set font size.
    if (_bestFit && extents.x > 0 && extents.y > 0) {
        // The largest size that fits: measures grow with the size, so halve the range.
        std::int32_t low = std::max(1, std::min(_bestFitMinSize, _bestFitMaxSize));
        std::int32_t high = std::max(low, _bestFitMaxSize);
        const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
        const auto fits = [&](std::int32_t size) {
            TextGenerationSettings t = s;
            t.fontSize = size;
            TextGenerator measure;
            if (measure.GetPreferredHeight(_text, t) > extents.y * s.scaleFactor) return false;
            return wrap || measure.GetPreferredWidth(_text, t) <= extents.x * s.scaleFactor;
        };
        while (low < high) {
            // Rounded up so that the range shrinks each time: for 10 to 11 the middle is 11,
            // whereas 10 would set low to itself forever. From 10 to 40 the first size tried is
            // 25.
            const std::int32_t mid = low + (high - low + 1) / 2;
            if (fits(mid))
                low = mid;
            else
                high = mid - 1;
        }
        s.fontSize = low;
    }
    return s;
}

float Text::pixelsPerUnit() const {
    const Canvas* canvas = sceneObject()->GetComponentInParent<Canvas>();
    return canvas ? canvas->rootCanvas()->scaleFactor() : 1.0f;
}

float Text::preferredWidth() {
    return TextGenerator().GetPreferredWidth(_text, GetGenerationSettings({0, 0})) / pixelsPerUnit();
}

float Text::preferredHeight() {
    const Vector2 size = rectTransform() ? rectTransform()->rect().size() : Vector2();
    return TextGenerator().GetPreferredHeight(_text, GetGenerationSettings(size)) / pixelsPerUnit();
}

Texture* Text::mainTexture() const {
    Font* f = font();
    f->FlushAtlas();
    return f->atlas();
}

bool Text::MeshStale() const {
    // OnPopulateMesh stored both values. After a change of atlas version the mesh's texture
    // coordinates may no longer match their glyphs; after a change of scale the glyphs have the
    // wrong pixel size.
    return font()->atlasVersion() != _atlasVersion || pixelsPerUnit() != _laidOutPixelsPerUnit;
}

namespace {
std::vector<Vertex> InUnits(std::vector<Vertex> vertices, float pixelsPerUnit) {
    if (pixelsPerUnit != 1)
        for (Vertex& v : vertices) {
            v.position.x /= pixelsPerUnit;
            v.position.y /= pixelsPerUnit;
        }
    return vertices;
}
}  // namespace

void Text::OnPopulateMesh(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    const Vector2 size = rectTransform() ? rectTransform()->rect().size() : Vector2();
    // Stored before the layout, because laying out may ask the font for new glyphs; the check at
    // the end then sees whether the version moved meanwhile.
    _atlasVersion = font()->atlasVersion();
    _laidOutPixelsPerUnit = pixelsPerUnit();
    _generator.Populate(_text, GetGenerationSettings(size));
    vertices = InUnits(_generator.verts(), pixelsPerUnit());
    for (std::uint32_t q = 0; q + 3 < vertices.size(); q += 4)
        if (vertices[q].position.x != vertices[q + 2].position.x)
            indices.insert(indices.end(), {q, q + 1, q + 2, q + 2, q + 3, q});
    // A glyph drawn for this layout may have started the atlas again.
    if (font()->atlasVersion() != _atlasVersion) {
        _atlasVersion = font()->atlasVersion();
        // The first pass may hold coordinates from before the atlas restarted, so the text is laid
        // out again. The indices are kept, as they number four vertices per character and do not
        // depend on places in the atlas.
        _generator.Populate(_text, GetGenerationSettings(size));
        vertices = InUnits(_generator.verts(), pixelsPerUnit());
    }
}

}  // namespace Tessel
