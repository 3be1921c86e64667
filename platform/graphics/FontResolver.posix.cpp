// Font lookup through fontconfig. A family counts as installed only when fontconfig's match
// carries that very family name; fontconfig otherwise answers every request with some default font.
#include "platform/graphics/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>
#include <mutex>

namespace kv {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// fontconfig's calls are not all safe to run concurrently; every lookup here holds this.
std::mutex& FontconfigMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool EnsureFontconfig()
{
    // FcInit runs once and its answer is kept, so after a failure every later lookup finds
    // nothing.
    static const bool initialised = FcInit() == FcTrue;
    return initialised;
}

const FcChar8* Bytes(std::string_view text)
{
    // The length is lost here and fontconfig reads up to a zero byte, so callers pass a literal or
    // a std::string, never a bare view.
    return reinterpret_cast<const FcChar8*>(text.data());
}

// A pattern asking for text in Japanese, optionally of one family, with the configuration's
// substitutions applied as for any match.
PatternPtr JapanesePattern(std::string_view family)
{
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    if (!family.empty()) {
        const std::string name(family);
        FcPatternAddString(pattern.get(), FC_FAMILY, Bytes(name));
    }
    FcPatternAddString(pattern.get(), FC_LANG, Bytes("ja"));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // The configuration's rules go first, then the defaults fill in what is still unset;
    // fontconfig expects both before matching or sorting.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

std::optional<FontFile> FileOf(const FcPattern* font)
{
    // The string stays the pattern's property; FontFile takes a copy, so the result outlives the
    // pattern.
    FcChar8* path = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path)
        return std::nullopt;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return FontFile {reinterpret_cast<const char*>(path), index};
}

bool HasFamily(const FcPattern* font, std::string_view family)
{
    const std::string wanted(family);
    FcChar8* name = nullptr;
    // A font may carry several family names, for instance one per language, so each is compared
    // until fontconfig reports no further value.
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        if (FcStrCmpIgnoreCase(name, Bytes(wanted)) == 0)
            return true;
    }
    return false;
}

// The caller holds the mutex and has initialised fontconfig. With a family, a substitute is
// refused: if the family is not installed and fontconfig offers another font, HasFamily fails and
// the result is empty. With an empty family the name check is skipped and the best Japanese match
// is accepted.
std::optional<FontFile> MatchFamily(std::string_view family)
{
    PatternPtr pattern = JapanesePattern(family);
    if (!pattern)
        return std::nullopt;
    FcResult result = FcResultNoMatch;
    PatternPtr font(FcFontMatch(nullptr, pattern.get(), &result));
    if (!font || (!family.empty() && !HasFamily(font.get(), family)))
        return std::nullopt;
    return FileOf(font.get());
}

// Every font in order of preference for Japanese text; kept for the process's life.
FcFontSet* JapaneseFontsByPreference()
{
    // Sorted on the first call only, under the caller's lock; a failed sort is kept as null too.
    // Callers borrow the set and must not destroy it.
    static FontSetPtr fonts = [] {
        PatternPtr pattern = JapanesePattern({});
        FcResult result = FcResultNoMatch;
        // FcFalse turns trimming off, so fonts that add no new characters to those before them
        // stay in the list.
        return FontSetPtr(pattern ? FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result) : nullptr);
    }();
    return fonts.get();
}

} // namespace

std::optional<FontFile> FindFontFamily(std::string_view family)
{
    std::lock_guard lock(FontconfigMutex());
    // An empty name must stop here, since MatchFamily would answer it with any best match.
    if (!EnsureFontconfig() || family.empty())
        return std::nullopt;
    return MatchFamily(family);
}

std::optional<FontFile> ResolveScreenFont(std::string_view family)
{
    std::lock_guard lock(FontconfigMutex());
    if (!EnsureFontconfig())
        return std::nullopt;
    constexpr std::array<std::string_view, 3> screenFamilies {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"};
    if (!family.empty()) {
        if (auto file = MatchFamily(family))
            return file;
    }
    for (const std::string_view candidate : screenFamilies) {
        if (auto file = MatchFamily(candidate))
            return file;
    }
    // Reached when no named family matched; the empty name lifts the family check, so a substitute
    // is now welcome.
    return MatchFamily({});
}

std::optional<FontFile> FallbackFontFor(char32_t codePoint)
{
    std::lock_guard lock(FontconfigMutex());
    if (!EnsureFontconfig())
        return std::nullopt;
    const FcFontSet* fonts = JapaneseFontsByPreference();
    if (!fonts)
        return std::nullopt;
    // The list is in order of preference, so the first font with the character wins. The character
    // set belongs to the font's pattern and is not freed here.
    for (int n = 0; n < fonts->nfont; ++n) {
        FcCharSet* characters = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[n], FC_CHARSET, 0, &characters) == FcResultMatch
            && FcCharSetHasChar(characters, FcChar32(codePoint)))
            return FileOf(fonts->fonts[n]);
    }
    return std::nullopt;
}

} // namespace kv
