// Opening a face of a font file, the one way the platform does it: through ReadOnlyFile, so that
// any file name opens on every system (FreeType's own Windows build opens narrow names in the
// ANSI code page, and a font under a Japanese-named profile folder would not open at all). Used by
// the font finder and the glyph cache.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace kv {

// Opens face `index` of the font file at `path` (UTF-8); the face owns the open file. A file that
// is missing, unreadable or no font gives FreeType's error, never an exception. Each file opened
// is told to the run's services (runtime/RunServices.h).
FT_Error OpenFontFace(FT_Library library, const std::string& path, int index, FT_Face* face);

// Whether reading the file of a face opened by OpenFontFace has failed at least once: FreeType
// then drew from less than the font, and what it drew cannot be trusted.
bool FontFileReadFailed(FT_Face face);

} // namespace kv
