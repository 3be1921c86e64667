// Font lookup among the system's fonts: the registry's font list (the machine's, then the user's)
// and the files of the Fonts folder. A face's families are read by FreeType from the font itself
// (its English and Japanese names), so "ＭＳ Ｐゴシック" and "MS PGothic" both find msgothic.ttc's
// proportional face. Files whose registry name mentions a wanted family are opened first; the
// whole list is read only when no such file has the family.
#include "platform/graphics/FontResolver.h"

#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <array>
#include <cwctype>
#include <mutex>
#include <set>
#include <span>
#include <vector>

namespace kv {

namespace {

constexpr std::array<std::string_view, 3> ScreenFamilies {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"};
// Characters a font for Japanese text has: hiragana and a common kanji.
constexpr std::array<char32_t, 2> JapaneseSample {U'あ', U'漢'};

struct RegisteredFont {
    std::wstring entryName; // the registry's name, such as "MS Gothic & MS PGothic (TrueType)"
    std::string path;
};

struct InstalledFace {
    FontFile file;
    std::vector<std::string> families;
    bool japanese = false;
};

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
        fonts.push_back({std::wstring(name.data(), nameLength), Utf8FromWide(file)});
    }
    ::RegCloseKey(key);
}

void ReadFontsFolder(const std::wstring& fontsFolder, std::vector<RegisteredFont>& fonts)
{
    WIN32_FIND_DATAW entry {};
    const HANDLE search = ::FindFirstFileW((fontsFolder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        const auto dot = name.rfind(L'.');
        if (dot == std::wstring::npos || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        std::wstring extension = name.substr(dot);
        for (wchar_t& c : extension)
            c = wchar_t(std::towlower(c));
        if (extension == L".ttf" || extension == L".ttc" || extension == L".otf" || extension == L".otc")
            fonts.push_back({name, Utf8FromWide(fontsFolder + L"\\" + name)});
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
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
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
    });
}

class FontCatalogue {
public:
    FontCatalogue()
    {
        m_libraryReady = FT_Init_FreeType(&m_library) == 0;
        const std::wstring fontsFolder = FontsFolder();
        ReadFontList(HKEY_LOCAL_MACHINE, fontsFolder, m_registered);
        ReadFontList(HKEY_CURRENT_USER, fontsFolder, m_registered);
        ReadFontsFolder(fontsFolder, m_registered);
    }
    ~FontCatalogue()
    {
        if (m_libraryReady)
            FT_Done_FreeType(m_library);
    }
    FontCatalogue(const FontCatalogue&) = delete;
    FontCatalogue& operator=(const FontCatalogue&) = delete;

    std::optional<FontFile> Family(std::string_view family)
    {
        // Files whose registry name mentions the family first: usually the answer, and no other
        // font needs opening.
        const std::wstring wanted = WideFromUtf8(family);
        for (const RegisteredFont& font : m_registered) {
            if (ContainsIgnoringCase(font.entryName, wanted))
                if (auto file = FamilyIn(Faces(font.path), family))
                    return file;
        }
        ReadAll();
        return FamilyIn(m_faces, family);
    }

    // The first face with Japanese text, as the catalogue already noted when it read the faces.
    std::optional<FontFile> FirstJapanese()
    {
        ReadAll();
        for (const InstalledFace& face : m_faces)
            if (face.japanese)
                return face.file;
        return std::nullopt;
    }

    // A face with a glyph for every one of `characters`, Japanese faces first; this opens faces
    // again, so it is for the rare character the chosen font lacks (the caller keeps the answer).
    std::optional<FontFile> Covering(std::span<const char32_t> characters)
    {
        ReadAll();
        for (const bool japaneseFirst : {true, false}) {
            for (const InstalledFace& face : m_faces) {
                if (face.japanese == japaneseFirst && HasAll(face.file, characters))
                    return face.file;
            }
        }
        return std::nullopt;
    }

private:
    static bool ContainsIgnoringCase(std::wstring_view text, std::wstring_view part)
    {
        return !part.empty()
            && std::search(text.begin(), text.end(), part.begin(), part.end(),
                   [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); })
            != text.end();
    }

    static std::optional<FontFile> FamilyIn(const std::vector<InstalledFace>& faces, std::string_view family)
    {
        for (const InstalledFace& face : faces) {
            for (const std::string& name : face.families)
                if (SameFamily(name, family))
                    return face.file;
        }
        return std::nullopt;
    }

    // The faces of one file, read once.
    std::vector<InstalledFace> Faces(const std::string& path)
    {
        std::vector<InstalledFace> faces;
        if (!m_libraryReady || !m_opened.insert(path).second)
            return faces;
        FT_Long count = 1;
        for (FT_Long index = 0; index < count; ++index) {
            FT_Face face = nullptr;
            if (FT_New_Face(m_library, path.c_str(), index, &face) != 0)
                break;
            count = face->num_faces;
            InstalledFace installed {{path, int(index)}, {}, true};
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
            for (const char32_t c : JapaneseSample)
                installed.japanese = installed.japanese && FT_Get_Char_Index(face, FT_ULong(c)) != 0;
            FT_Done_Face(face);
            faces.push_back(std::move(installed));
        }
        m_faces.insert(m_faces.end(), faces.begin(), faces.end());
        return faces;
    }

    void ReadAll()
    {
        if (m_readAll)
            return;
        m_readAll = true;
        for (const RegisteredFont& font : m_registered)
            Faces(font.path);
    }

    bool HasAll(const FontFile& file, std::span<const char32_t> characters)
    {
        FT_Face face = nullptr;
        if (!m_libraryReady || FT_New_Face(m_library, file.path.c_str(), file.index, &face) != 0)
            return false;
        const bool has = std::all_of(characters.begin(), characters.end(),
            [face](char32_t c) { return FT_Get_Char_Index(face, FT_ULong(c)) != 0; });
        FT_Done_Face(face);
        return has;
    }

    FT_Library m_library = nullptr;
    bool m_libraryReady = false;
    std::vector<RegisteredFont> m_registered;
    std::set<std::string> m_opened;
    std::vector<InstalledFace> m_faces;
    bool m_readAll = false;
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
    return Catalogue().FirstJapanese();
}

std::optional<FontFile> FallbackFontFor(char32_t codePoint)
{
    std::lock_guard lock(CatalogueMutex());
    const char32_t characters[] = {codePoint};
    return Catalogue().Covering(characters);
}

} // namespace kv
