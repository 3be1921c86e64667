// Font lookup among the system's fonts without opening them all. The registry's font list (the
// machine's, then the user's per-user fonts) names each file by its families' English names, as
// "MS Gothic & MS UI Gothic & MS PGothic (TrueType)"; a family asked for by its Japanese name is
// looked for under its other name too (KnownFamilies). Only the files listed under a wanted name
// are opened, each once, and FreeType reads their own family names to confirm which face it is.
// Characters the screen font lacks come from a short list of families for that kind of character,
// never from a search through every installed font.
#include "platform/graphics/FontResolver.h"

#include "platform/graphics/FontFace.h"
#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <array>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace kv {

namespace {

constexpr std::array<std::string_view, 3> ScreenFamilies {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"};

// Families known by two names: the font's own Japanese name and the English one the registry
// lists it under (or the other way round, for fonts whose registry entry is Japanese).
struct FamilyNames {
    std::string_view japanese;
    std::string_view english;
};
constexpr FamilyNames KnownFamilies[] = {
    {"ＭＳ Ｐゴシック", "MS PGothic"},
    {"ＭＳ ゴシック", "MS Gothic"},
    {"ＭＳ Ｐ明朝", "MS PMincho"},
    {"ＭＳ 明朝", "MS Mincho"},
    {"メイリオ", "Meiryo"},
    {"游ゴシック", "Yu Gothic"},
    {"游ゴシック UI", "Yu Gothic UI"},
    {"IPA Pゴシック", "IPAPGothic"},
    {"IPAゴシック", "IPAGothic"},
};

// For text in Japanese when none of the screen families is installed, in order of preference.
constexpr std::string_view JapaneseFamilies[]
    = {"Meiryo", "Yu Gothic UI", "Yu Gothic", "MS UI Gothic", "MS Gothic", "IPAGothic", "Noto Sans JP"};
// Where a character the screen font lacks is looked for: pictographs in the emoji fonts, anything
// else in the Japanese families and then the fonts with the widest coverage.
constexpr std::string_view PictographFamilies[] = {"Segoe UI Emoji", "Segoe UI Symbol"};
constexpr std::string_view OtherFamilies[] = {"Meiryo", "Yu Gothic UI", "MS UI Gothic", "MS Gothic",
    "IPAGothic", "Segoe UI Symbol", "Segoe UI", "Arial Unicode MS", "Arial", "DejaVu Sans"};

bool IsPictograph(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF)
        || c == 0xFE0F || c == 0x200D;
}

struct RegisteredFont {
    std::vector<std::wstring> names; // the registry entry's family names, lower case
    std::string path;
};

struct InstalledFace {
    FontFile file;
    std::vector<std::string> families;
};

std::wstring Lower(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(c));
    return lower;
}

// "MS Gothic & MS UI Gothic & MS PGothic (TrueType)" names three families.
std::vector<std::wstring> EntryFamilies(std::wstring_view entry)
{
    if (const auto kind = entry.rfind(L" ("); kind != std::wstring_view::npos && entry.ends_with(L")"))
        entry = entry.substr(0, kind);
    std::vector<std::wstring> names;
    for (;;) {
        const auto separator = entry.find(L" & ");
        names.push_back(Lower(entry.substr(0, separator)));
        if (separator == std::wstring_view::npos)
            return names;
        entry.remove_prefix(separator + 3);
    }
}

std::wstring FontsFolder()
{
    std::array<wchar_t, MAX_PATH> windows {};
    const UINT length = ::GetWindowsDirectoryW(windows.data(), UINT(windows.size()));
    return std::wstring(windows.data(), length < windows.size() ? length : 0) + L"\\Fonts";
}

bool IsAbsolute(std::wstring_view path)
{
    return (path.size() > 1 && path[1] == L':') || path.starts_with(L"\\\\");
}

void ReadFontList(HKEY root, const std::wstring& fontsFolder, std::vector<RegisteredFont>& fonts)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return;
    std::vector<wchar_t> name(16384), data(4096);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = DWORD(name.size());
        DWORD dataBytes = DWORD(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        const LONG status = ::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
            reinterpret_cast<BYTE*>(data.data()), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            continue;
        std::wstring file(data.data(), dataBytes / sizeof(wchar_t));
        file.erase(std::find(file.begin(), file.end(), L'\0'), file.end());
        if (file.empty())
            continue;
        if (!IsAbsolute(file))
            file = fontsFolder + L"\\" + file;
        fonts.push_back({EntryFamilies(std::wstring_view(name.data(), nameLength)), Utf8FromWide(file)});
    }
    ::RegCloseKey(key);
}

// A family name from the font's name table: UTF-16 big-endian in the Microsoft platform's entries.
std::string NameText(const FT_SfntName& name)
{
    std::wstring wide;
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2)
        wide.push_back(wchar_t((name.string[i] << 8) | name.string[i + 1]));
    return Utf8FromWide(wide);
}

bool SameFamily(std::string_view a, std::string_view b)
{
    return Lower(WideFromUtf8(a)) == Lower(WideFromUtf8(b));
}

// The names a family may be listed or found under: itself and its other known name.
std::vector<std::string_view> NamesOf(std::string_view family)
{
    std::vector<std::string_view> names {family};
    for (const FamilyNames& known : KnownFamilies) {
        if (SameFamily(known.japanese, family))
            names.push_back(known.english);
        else if (SameFamily(known.english, family))
            names.push_back(known.japanese);
    }
    return names;
}

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

class FontCatalogue {
public:
    FontCatalogue()
    {
        m_libraryReady = FT_Init_FreeType(&m_library) == 0;
        const std::wstring fontsFolder = FontsFolder();
        ReadFontList(HKEY_LOCAL_MACHINE, fontsFolder, m_registered);
        ReadFontList(HKEY_CURRENT_USER, fontsFolder, m_registered);
    }
    ~FontCatalogue()
    {
        m_openFaces.clear();
        if (m_libraryReady)
            FT_Done_FreeType(m_library);
    }
    FontCatalogue(const FontCatalogue&) = delete;
    FontCatalogue& operator=(const FontCatalogue&) = delete;

    // The face of this family among the files listed under one of its names.
    std::optional<FontFile> Family(std::string_view family)
    {
        const std::vector<std::string_view> names = NamesOf(family);
        std::vector<std::wstring> listedAs;
        for (const std::string_view name : names)
            listedAs.push_back(Lower(WideFromUtf8(name)));
        for (const RegisteredFont& font : m_registered) {
            const bool listed = std::ranges::any_of(font.names,
                [&](const std::wstring& entry) { return std::ranges::count(listedAs, entry) > 0; });
            if (!listed)
                continue;
            for (const InstalledFace& face : Faces(font.path))
                for (const std::string& faceFamily : face.families)
                    for (const std::string_view name : names)
                        if (SameFamily(faceFamily, name))
                            return face.file;
        }
        return std::nullopt;
    }

    // The first face of `families` that has a glyph for every one of `characters`.
    std::optional<FontFile> Covering(
        std::span<const std::string_view> families, std::span<const char32_t> characters)
    {
        for (const std::string_view family : families) {
            const auto file = Family(family);
            if (!file)
                continue;
            const FT_Face face = OpenFace(*file);
            if (face && std::ranges::all_of(characters, [face](char32_t c) {
                    return FT_Get_Char_Index(face, c) != 0;
                }))
                return file;
        }
        return std::nullopt;
    }

private:
    // The faces of one file with their family names, read once.
    const std::vector<InstalledFace>& Faces(const std::string& path)
    {
        const auto known = m_faces.find(path);
        if (known != m_faces.end())
            return known->second;
        std::vector<InstalledFace>& faces = m_faces[path];
        FT_Long count = 1;
        for (FT_Long index = 0; m_libraryReady && index < count; ++index) {
            FT_Face face = nullptr;
            if (OpenFontFace(m_library, path, int(index), &face) != 0)
                break;
            count = face->num_faces;
            InstalledFace installed {{path, int(index)}, {}};
            if (face->family_name)
                installed.families.emplace_back(face->family_name);
            const FT_UInt names = FT_Get_Sfnt_Name_Count(face);
            for (FT_UInt n = 0; n < names; ++n) {
                FT_SfntName name {};
                if (FT_Get_Sfnt_Name(face, n, &name) == 0 && name.platform_id == TT_PLATFORM_MICROSOFT
                    && (name.name_id == TT_NAME_ID_FONT_FAMILY
                        || name.name_id == TT_NAME_ID_TYPOGRAPHIC_FAMILY))
                    installed.families.push_back(NameText(name));
            }
            FT_Done_Face(face);
            faces.push_back(std::move(installed));
        }
        return faces;
    }

    // A face kept open for the questions about its characters.
    FT_Face OpenFace(const FontFile& file)
    {
        auto key = std::make_pair(file.path, file.index);
        auto found = m_openFaces.find(key);
        if (found == m_openFaces.end()) {
            FT_Face face = nullptr;
            if (!m_libraryReady || OpenFontFace(m_library, file.path, file.index, &face) != 0)
                face = nullptr;
            found = m_openFaces.emplace(std::move(key), FacePtr(face)).first;
        }
        return found->second.get();
    }

    FT_Library m_library = nullptr;
    bool m_libraryReady = false;
    std::vector<RegisteredFont> m_registered;
    std::map<std::string, std::vector<InstalledFace>> m_faces;
    std::map<std::pair<std::string, int>, FacePtr> m_openFaces;
};

std::mutex& CatalogueMutex()
{
    static std::mutex mutex;
    return mutex;
}

FontCatalogue& Catalogue()
{
    static FontCatalogue catalogue;
    return catalogue;
}

// The family the system's font mapper picks for Japanese text, when no family we know of is
// installed: it knows the machine's fonts without opening them.
std::optional<std::string> MappersJapaneseFamily()
{
    LOGFONTW wanted {};
    wanted.lfCharSet = SHIFTJIS_CHARSET;
    const HFONT font = ::CreateFontIndirectW(&wanted);
    if (!font)
        return std::nullopt;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, font);
    std::array<wchar_t, LF_FACESIZE> face {};
    const int length = ::GetTextFaceW(dc, int(face.size()), face.data());
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(font);
    if (length <= 1)
        return std::nullopt;
    return Utf8FromWide(std::wstring(face.data()));
}

} // namespace

std::optional<FontFile> FindFontFamily(std::string_view family)
{
    std::lock_guard lock(CatalogueMutex());
    if (family.empty())
        return std::nullopt;
    return Catalogue().Family(family);
}

std::optional<FontFile> ResolveScreenFont(std::string_view family)
{
    std::lock_guard lock(CatalogueMutex());
    if (!family.empty()) {
        if (auto file = Catalogue().Family(family))
            return file;
    }
    for (const std::string_view candidate : ScreenFamilies) {
        if (auto file = Catalogue().Family(candidate))
            return file;
    }
    for (const std::string_view candidate : JapaneseFamilies) {
        if (auto file = Catalogue().Family(candidate))
            return file;
    }
    if (const auto mapped = MappersJapaneseFamily())
        return Catalogue().Family(*mapped);
    return std::nullopt;
}

std::optional<FontFile> FallbackFontFor(char32_t codePoint)
{
    std::lock_guard lock(CatalogueMutex());
    const char32_t characters[] = {codePoint};
    if (IsPictograph(codePoint))
        return Catalogue().Covering(PictographFamilies, characters);
    return Catalogue().Covering(OtherFamilies, characters);
}

} // namespace kv
