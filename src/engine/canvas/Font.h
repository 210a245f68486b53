#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Maths.h"
#include "engine/foundation/Utf8.h"
#include "engine/reflect/Object.h"

namespace Tessel {

class Texture2D;

/// One glyph as drawn: its box from the pen on the baseline (y up), its advance and its place in
/// the atlas (texture coordinates).
struct GlyphInfo {
    float left = 0, top = 0, width = 0, height = 0, advance = 0;
    Rect uv;
};

/// A TrueType face whose glyphs are drawn on demand into one atlas texture (white, the coverage in
/// alpha), shared by every size. When the atlas is full it is started again and `atlasVersion`
/// changes, so texts lay themselves out again. Main thread only.
class Font : public Object {
public:
    /// A face from the bytes of a font file (the first face of a collection); raises DataError.
    explicit Font(Bytes file);
    ~Font() override;

    /// The system's font with Latin and Chinese glyphs, loaded once.
    static Font* Default();

    /// The glyph of a code point at a pixel size; a code point the face lacks draws as its box.
    /// Bold thickens the outline by a sixteenth of the size (wider by as much) where the face has
    /// no bold of its own, as the system's font has not.
    const GlyphInfo& Glyph(char32_t codePoint, std::int32_t size, bool bold = false);
    bool HasCharacter(char32_t codePoint) const;
    /// Distances above and below the baseline and between lines, in pixels at a size.
    float Ascender(std::int32_t size);
    float Descender(std::int32_t size);
    float LineHeight(std::int32_t size);

    Texture2D* atlas() const;
    std::uint32_t atlasVersion() const { return _atlasVersion; }

protected:
    void OnDestroyObject() override;

private:
    void SetSize(std::int32_t size);
    void ResetAtlas();

    struct Face;
    std::unique_ptr<Face> _face;
    Bytes _file;
    Ref<Texture2D> _atlas;
    std::map<std::tuple<char32_t, std::int32_t, bool>, GlyphInfo> _glyphs;
    std::int32_t _penX = 1, _penY = 1, _rowHeight = 0, _currentSize = 0;
    std::uint32_t _atlasVersion = 1;
    bool _atlasDirty = false;

public:
    /// Uploads glyphs drawn since the last call; done before a text is drawn.
    void FlushAtlas();
};

}  // namespace Tessel
