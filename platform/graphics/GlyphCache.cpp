// FreeType side of screen text: one FT_Face per font file and face index, one FT_Size per screen
// font, glyphs rendered monochrome once and cached. Everything lives until the process ends.
#include "platform/graphics/GlyphCache.h"

#include "platform/graphics/FontFace.h"
#include "platform/graphics/FontResolver.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace kv {

namespace {

constexpr int DefaultCharacterHeight = 12;

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// Copies a rendered glyph slot into our own one-byte-per-pixel form. Outlines come out
// monochrome; an embedded bitmap may be grey or colour, and then counts as ink from half coverage up.
Glyph CopyGlyph(FT_Library library, const FT_GlyphSlot slot)
{
    Glyph glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = int((slot->advance.x + 32) >> 6);
    const FT_Bitmap& source = slot->bitmap;
    glyph.width = int(source.width);
    glyph.height = int(source.rows);
    glyph.ink.assign(std::size_t(glyph.width) * std::size_t(glyph.height), 0);
    if (glyph.ink.empty())
        return glyph;

    if (source.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int y = 0; y < glyph.height; ++y) {
            const unsigned char* row = source.buffer + std::ptrdiff_t(y) * source.pitch;
            for (int x = 0; x < glyph.width; ++x)
                glyph.ink[std::size_t(y * glyph.width + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return glyph;
    }

    FT_Bitmap grey;
    FT_Bitmap_Init(&grey);
    if (FT_Bitmap_Convert(library, &source, &grey, 1) == 0 && int(grey.width) == glyph.width
        && int(grey.rows) == glyph.height) {
        const int threshold = std::max(1, int(grey.num_grays) / 2);
        for (int y = 0; y < glyph.height; ++y) {
            const unsigned char* row = grey.buffer + std::ptrdiff_t(y) * grey.pitch;
            for (int x = 0; x < glyph.width; ++x)
                glyph.ink[std::size_t(y * glyph.width + x)] = row[x] >= threshold;
        }
    }
    FT_Bitmap_Done(library, &grey);
    return glyph;
}

// Pixels per em for a font height: a negative height is the character height (the em), a
// positive one the cell height, ascent plus descent as the font's Windows metrics give them.
int EmPixels(FT_Face face, int height)
{
    if (height < 0)
        return -height;
    if (height == 0)
        return DefaultCharacterHeight;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    long cell = os2 && os2->version != 0xFFFF ? long(os2->usWinAscent) + long(os2->usWinDescent)
                                              : long(face->ascender) - long(face->descender);
    if (cell <= 0 || face->units_per_EM == 0)
        return height;
    return int((long(height) * face->units_per_EM + cell / 2) / cell);
}

// The text cell is one em tall, as on a classic 12-pixel screen font, shared between ascent and
// descent as the font's Windows metrics share its own cell. A label one character high then
// shows the ideographs' full height and the descenders (with the font's own ascent, rounded up,
// the top row stays empty and the descenders lose a row).
int AscentPixels(FT_Face face, const TT_OS2* os2, int em)
{
    long ascent = face->ascender;
    long descent = -long(face->descender);
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (!FT_IS_SCALABLE(face) || ascent + descent <= 0)
        return int((face->size->metrics.ascender + 63) >> 6);
    return int((ascent * em * 2 + (ascent + descent)) / (2 * (ascent + descent)));
}

class FontStore;

class SizedScreenFont : public ScreenFont {
public:
    SizedScreenFont(FontStore& store, std::optional<FontFile> primary, int height);

    int Ascent() const override { return m_ascent; }
    int AverageCharWidth() const override { return m_averageCharWidth; }
    const Glyph& GlyphFor(char32_t codePoint) override;
    std::string FilePath() const override { return m_primary ? m_primary->path : std::string(); }

private:
    // GlyphFor with the store's mutex already held.
    const Glyph& CachedGlyph(char32_t codePoint);
    // The face of `file`, set to this font's size; null when the file cannot be opened.
    FT_Face SizedFace(const std::optional<FontFile>& file);
    Glyph Render(char32_t codePoint);

    FontStore& m_store;
    std::optional<FontFile> m_primary;
    int m_height;
    int m_em = DefaultCharacterHeight;
    int m_ascent = 0;
    int m_averageCharWidth = 0;
    std::map<std::pair<std::string, int>, FT_Size> m_sizes;
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

// The process's FreeType library with every face and screen font opened so far. Members are
// destroyed in reverse order: fonts, then faces, then the library.
class FontStore {
public:
    FontStore() { m_libraryReady = FT_Init_FreeType(&m_library) == 0; }
    ~FontStore()
    {
        m_fonts.clear();
        m_faces.clear();
        if (m_libraryReady)
            FT_Done_FreeType(m_library);
    }

    std::mutex& Mutex() { return m_mutex; }
    FT_Library Library() const { return m_library; }

    // Called with the mutex held.
    ScreenFont& Font(std::string_view family, int height)
    {
        auto key = std::make_pair(std::string(family), height);
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            auto font = std::make_unique<SizedScreenFont>(*this, ResolveScreenFont(family), height);
            found = m_fonts.emplace(std::move(key), std::move(font)).first;
        }
        return *found->second;
    }

    // Called with the mutex held. A file that FreeType cannot open is remembered as such.
    FT_Face Face(const FontFile& file)
    {
        auto key = std::make_pair(file.path, file.index);
        auto found = m_faces.find(key);
        if (found == m_faces.end()) {
            FT_Face face = nullptr;
            if (!m_libraryReady || OpenFontFace(m_library, file.path, file.index, &face) != 0)
                face = nullptr;
            found = m_faces.emplace(std::move(key), FacePtr(face)).first;
        }
        return found->second.get();
    }

    // Called with the mutex held: which font has a glyph that the screen font lacks.
    const std::optional<FontFile>& Fallback(char32_t codePoint)
    {
        auto found = m_fallbacks.find(codePoint);
        if (found == m_fallbacks.end())
            found = m_fallbacks.emplace(codePoint, FallbackFontFor(codePoint)).first;
        return found->second;
    }

private:
    std::mutex m_mutex;
    FT_Library m_library = nullptr;
    bool m_libraryReady = false;
    std::map<std::pair<std::string, int>, FacePtr> m_faces;
    std::unordered_map<char32_t, std::optional<FontFile>> m_fallbacks;
    std::map<std::pair<std::string, int>, std::unique_ptr<SizedScreenFont>> m_fonts;
};

FontStore& Store()
{
    static FontStore store;
    return store;
}

SizedScreenFont::SizedScreenFont(FontStore& store, std::optional<FontFile> primary, int height)
    : m_store(store)
    , m_primary(std::move(primary))
    , m_height(height)
{
    FT_Face face = SizedFace(m_primary);
    if (!face)
        return;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    m_ascent = AscentPixels(face, os2, m_em);
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 && face->units_per_EM != 0)
        m_averageCharWidth
            = int((long(os2->xAvgCharWidth) * m_em + face->units_per_EM / 2) / face->units_per_EM);
    else
        m_averageCharWidth = CachedGlyph(U'x').advance;
}

FT_Face SizedScreenFont::SizedFace(const std::optional<FontFile>& file)
{
    if (!file)
        return nullptr;
    FT_Face face = m_store.Face(*file);
    if (!face)
        return nullptr;
    auto key = std::make_pair(file->path, file->index);
    auto found = m_sizes.find(key);
    if (found == m_sizes.end()) {
        FT_Size size = nullptr;
        if (FT_New_Size(face, &size) != 0)
            size = nullptr;
        if (size) {
            FT_Activate_Size(size);
            if (file == m_primary)
                m_em = EmPixels(face, m_height);
            if (FT_IS_SCALABLE(face)) {
                FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(1, m_em)));
            } else if (face->num_fixed_sizes > 0) {
                // A bitmap-only font: the strike nearest the wanted size.
                int best = 0;
                for (int n = 1; n < face->num_fixed_sizes; ++n) {
                    if (std::abs(face->available_sizes[n].height - m_em)
                        < std::abs(face->available_sizes[best].height - m_em))
                        best = n;
                }
                FT_Select_Size(face, best);
            }
        }
        found = m_sizes.emplace(std::move(key), size).first;
    }
    if (!found->second)
        return nullptr;
    FT_Activate_Size(found->second);
    return face;
}

Glyph SizedScreenFont::Render(char32_t codePoint)
{
    FT_Face face = SizedFace(m_primary);
    FT_UInt index = face ? FT_Get_Char_Index(face, FT_ULong(codePoint)) : 0;
    if (index == 0) {
        if (FT_Face fallback = SizedFace(m_store.Fallback(codePoint))) {
            if (const FT_UInt fallbackIndex = FT_Get_Char_Index(fallback, FT_ULong(codePoint))) {
                face = fallback;
                index = fallbackIndex;
            }
        }
        if (index == 0)
            face = SizedFace(m_primary); // the primary font's missing-glyph shape
    }
    const Glyph unreadable {.unreadable = true};
    if (!face || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return unreadable;
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP
        && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
        return unreadable;
    if (FontFileReadFailed(face))
        return unreadable;
    return CopyGlyph(m_store.Library(), face->glyph);
}

const Glyph& SizedScreenFont::GlyphFor(char32_t codePoint)
{
    std::lock_guard lock(m_store.Mutex());
    return CachedGlyph(codePoint);
}

const Glyph& SizedScreenFont::CachedGlyph(char32_t codePoint)
{
    auto found = m_glyphs.find(codePoint);
    if (found == m_glyphs.end())
        found = m_glyphs.emplace(codePoint, Render(codePoint)).first;
    return found->second;
}

} // namespace

ScreenFont& ScreenFontFor(std::string_view family, int height)
{
    FontStore& store = Store();
    std::lock_guard lock(store.Mutex());
    return store.Font(family, height);
}

} // namespace kv
