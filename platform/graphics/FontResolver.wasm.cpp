// Fonts in the browser: there is no font list to ask, so the program is shipped with its one
// font, IPAPGothic (Debian's fonts-ipafont-gothic, ipagp.ttf): the face the Linux program finds
// through fontconfig, so both draw the same pixels. The page keeps it apart from the program (a
// cached font is not fetched again) and puts it beside the program in the program's file
// system; under node the program finds it beside kelvane.js (the build copies it there) or where
// Debian installs it.
#include "platform/graphics/FontResolver.h"

#include "platform/runtime/CommandLine.h"
#include "platform/runtime/FileNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace kv {

namespace {

constexpr const char* BundledFontName = "ipagp.ttf";
constexpr const char* DebianFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";

bool IsFile(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<FontFile> BundledFont()
{
    static const std::optional<FontFile> font = []() -> std::optional<FontFile> {
        const std::string besideProgram = ExtractFilePath(RunningProgramFile()) + BundledFontName;
        for (const std::string& candidate : {besideProgram, std::string(DebianFontFile)})
            if (IsFile(candidate))
                return FontFile {candidate, 0};
        return std::nullopt;
    }();
    return font;
}

bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<FontFile> FindFontFamily(std::string_view family)
{
    // The font's own family names, as fontconfig reports them on Linux.
    constexpr std::array<std::string_view, 2> names {"IPAPGothic", "IPAPゴシック"};
    for (const std::string_view name : names)
        if (SameName(family, name))
            return BundledFont();
    return std::nullopt;
}

std::optional<FontFile> ResolveScreenFont(std::string_view)
{
    return BundledFont();
}

std::optional<FontFile> FallbackFontFor(char32_t)
{
    return BundledFont();
}

} // namespace kv
