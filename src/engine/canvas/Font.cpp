/*
 * Renders glyphs with FreeType on demand and packs them into one texture for each font. Glyph
 * looks in the cache first, and otherwise renders, copies the coverage into the atlas at the pen
 * and remembers where it went. A full atlas is emptied and filled afresh, which raises the version
 * and voids earlier coordinates. New pixels reach the texture through FlushAtlas, so it has to run
 * after the glyphs are asked for and before they are drawn.
 */
#include "engine/canvas/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fstream>
#include <iterator>

#include "engine/foundation/Error.h"
#include "engine/render/Texture.h"

namespace Tessel {

namespace {

// In texels; at four bytes each, an atlas takes 4 MiB.
constexpr std::int32_t AtlasSide = 1024;

// Shared by all fonts and started by the first. If starting throws, the static stays unset and the
// next call tries again.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw Error("the glyph library does not start");
        return l;
    }();
    return library;
}

}  // namespace

struct Font::Face {
    FT_Face face = nullptr;
};

Font::Font(Bytes file) : _face(std::make_unique<Face>()), _file(std::move(file)) {
    // FreeType does not copy these bytes but reads them while the face is open, so _file must stay
    // unchanged until then. Index 0 takes the first face of a collection.
    if (FT_New_Memory_Face(Library(), _file.data(), static_cast<FT_Long>(_file.size()), 0, &_face->face) != 0)
        throw DataError("the bytes are not a font");
    set_name(_face->face->family_name ? _face->face->family_name : "Font");
    ResetAtlas();
}

// The face is closed before the members go, while _file is still there.
Font::~Font() {
    if (_face && _face->face) FT_Done_Face(_face->face);
}

void Font::OnDestroyObject() {
    if (_atlas) Object::DestroyImmediate(_atlas.Get());
}

Font* Font::Default() {
    static Ref<Font> font;
    if (!font) {
        std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) throw Error("the system font is missing (fonts-wqy-microhei)");
        font = Object::New<Font>(std::move(bytes));
    }
    return font.Get();
}

// Runs at construction and whenever Glyph finds no room. Pixels, cache and pen must be reset
// together, or cached coordinates would point at cleared texels.
void Font::ResetAtlas() {
    if (!_atlas) {
        _atlas = Object::New<Texture2D>(AtlasSide, AtlasSide);
        _atlas->set_name(name() + " atlas");
    } else {
        _atlas->Resize(AtlasSide, AtlasSide);
    }
    // Every pixel white: the glyph's coverage is the alpha.
    std::vector<std::uint8_t> white(static_cast<std::size_t>(AtlasSide) * AtlasSide * 4, 255);
    for (std::size_t i = 3; i < white.size(); i += 4) white[i] = 0;
    // One opaque texel at the corner for boxes without a glyph.
    white[3] = 255;
    _atlas->LoadRawTextureData(white);
    _glyphs.clear();
    // Starting at 2 keeps a clear texel between the opaque corner and the first glyph.
    _penX = 2, _penY = 2, _rowHeight = 0;
    ++_atlasVersion;
    _atlasDirty = true;
}

// The face holds one size at a time, so metrics and glyph loads must call this first. Width 0
// means the same as the height.
void Font::SetSize(std::int32_t size) {
    if (size == _currentSize) return;
    FT_Set_Pixel_Sizes(_face->face, 0, static_cast<FT_UInt>(size));
    _currentSize = size;
}

// Index 0 is FreeType's answer for a character the font lacks.
bool Font::HasCharacter(char32_t codePoint) const {
    return FT_Get_Char_Index(_face->face, codePoint) != 0;
}

// FreeType gives these metrics in 64ths of a pixel: 1216 becomes 19.
float Font::Ascender(std::int32_t size) {
    SetSize(size);
    return static_cast<float>(_face->face->size->metrics.ascender) / 64.0f;
}
// Negative below the baseline in FreeType, so the sign is turned: -320 becomes 5.
float Font::Descender(std::int32_t size) {
    SetSize(size);
    return static_cast<float>(-_face->face->size->metrics.descender) / 64.0f;
}
float Font::LineHeight(std::int32_t size) {
    SetSize(size);
    return static_cast<float>(_face->face->size->metrics.height) / 64.0f;
}

// The returned reference lasts only until the next atlas reset, which a later call may cause; copy
// what must be kept.
const GlyphInfo& Font::Glyph(char32_t codePoint, std::int32_t size, bool bold) {
    size = std::clamp(size, 1, 256);
    if (auto it = _glyphs.find({codePoint, size, bold}); it != _glyphs.end()) return it->second;
    SetSize(size);
    GlyphInfo info;
    FT_GlyphSlot slot = _face->face->glyph;
    bool loaded = false;
    if (!bold) {
        loaded = FT_Load_Char(_face->face, codePoint, FT_LOAD_RENDER) == 0;
    } else if (FT_Load_Char(_face->face, codePoint, FT_LOAD_NO_BITMAP) == 0) {
        // Grown by the strength overall: half of it on each side, and the pen moves on as far.
        const FT_Pos strength = std::max<FT_Pos>(64, static_cast<FT_Pos>(size) * 4);
        // The strength is in 64ths of a pixel: size 32 gives 128, two pixels, and sizes up to 16
        // get the minimum of one.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && FT_Outline_Embolden(&slot->outline, strength) == 0) {
            slot->advance.x += strength;
            slot->metrics.width += strength;
            slot->metrics.height += strength;
        }
        loaded = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
    }
    if (loaded) {
        const FT_Bitmap& bitmap = slot->bitmap;
        const auto w = static_cast<std::int32_t>(bitmap.width), h = static_cast<std::int32_t>(bitmap.rows);
        info.advance = static_cast<float>(slot->advance.x) / 64.0f;
        info.left = static_cast<float>(slot->bitmap_left);
        info.top = static_cast<float>(slot->bitmap_top);
        info.width = static_cast<float>(w);
        info.height = static_cast<float>(h);
        // A blank such as a space keeps its advance but takes no room in the atlas.
        if (w > 0 && h > 0) {
            // One texel stays free after each glyph: with the pen at 1000, a width of 30 needs
            // 1031 and starts a new row.
            if (_penX + w + 1 > AtlasSide) {
                _penX = 2;
                _penY += _rowHeight + 1;
                _rowHeight = 0;
            }
            if (_penY + h + 1 > AtlasSide) {
                ResetAtlas();
                return Glyph(codePoint, size, bold);
            }
            const auto pixels = _atlas->mutableData();
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x) {
                    // Bitmap rows run downwards; the atlas keeps row 0 at the bottom, so the glyph is
                    // stored upside down and its coordinates say so.
                    const std::size_t at =
                        (static_cast<std::size_t>(_penY + y) * AtlasSide + static_cast<std::size_t>(_penX + x)) * 4;
                    // Rows are pitch bytes apart, which need not equal the width.
                    pixels[at + 3] = bitmap.buffer[y * bitmap.pitch + x];
                }
            const float s = 1.0f / AtlasSide;
            // With the pen at row 2 and a height of 20, y is 22 and the height -20 (over 1024), so
            // the rectangle's top falls on row 2, where the bitmap's first row went.
            info.uv = Rect(static_cast<float>(_penX) * s, static_cast<float>(_penY + h) * s, static_cast<float>(w) * s,
                           -static_cast<float>(h) * s);
            _penX += w + 1;
            _rowHeight = std::max(_rowHeight, h);
            _atlasDirty = true;
        }
    }
    // A glyph that failed to load is kept as well, with its default values, so it is not tried
    // again before a reset.
    return _glyphs.emplace(std::make_tuple(codePoint, size, bold), info).first->second;
}

Texture2D* Font::atlas() const {
    return _atlas.Get();
}

// One upload covers all glyphs added since the last.
void Font::FlushAtlas() {
    if (!_atlasDirty) return;
    _atlas->Apply();
    _atlasDirty = false;
}

}  // namespace Tessel
