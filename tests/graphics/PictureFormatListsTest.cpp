// Every place outside the program that lists the picture formats Kelvane reads (the desktop
// entry, the Windows installer's Open with, the page's file types, the information pages, the
// manual pages and the README) lists each format of the table of the build that ships it, with
// every name it accepts, and offers nothing else.
#include "support/Platform.h"

#include "platform/graphics/PictureFormats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file of the source tree, whose test data are in tests/data.
std::string SourceFile(const std::string& relative)
{
    const std::filesystem::path path = std::filesystem::path(KELVANE_TEST_DATA) / ".." / ".." / relative;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Which build ships a place: each lists the formats of that build's table (a build without a
// reader must not offer its names).
constexpr bool LinuxBuild = !kv::test::OnWindows && !kv::test::OnWeb;

TEST(PictureFormatLists, EveryPlaceListsEveryFormatAndName)
{
    const std::string desktopEntry = SourceFile("data/kelvane.desktop");
    const std::string installer = SourceFile("packaging/windows/kelvane.nsi");
    const std::string pageTypes = SourceFile("data/web/picture-types.json");
    const std::string readme = SourceFile("README.md");
    const std::string manual = SourceFile("data/man/kelvane.1");
    const std::string japaneseManual = SourceFile("data/man/kelvane.ja.1");
    // The desktop programs' page (Linux and Windows), and the page's own.
    const std::string desktopPage = SourceFile("data/information/kelvane-info.html");
    const std::string webPage = SourceFile("data/web/kelvane-info.html");
    for (const kv::PictureFormat& format : kv::PictureFormats()) {
        const std::string name(format.name);
        const std::string mediaType(format.mediaType);
        SCOPED_TRACE(name);
        if (LinuxBuild) {
            EXPECT_TRUE(Holds(desktopEntry, mediaType + ";")) << "data/kelvane.desktop";
            EXPECT_TRUE(Holds(manual, name) && Holds(japaneseManual, name)) << "data/man/";
        }
        if (kv::test::OnWeb) {
            EXPECT_TRUE(Holds(pageTypes, "\"" + mediaType + "\"")) << "data/web/picture-types.json";
            EXPECT_TRUE(Holds(webPage, name)) << "data/web/kelvane-info.html";
        } else {
            EXPECT_TRUE(Holds(desktopPage, name)) << "data/information/kelvane-info.html";
        }
        for (std::string_view view : format.extensions) {
            const std::string extension(view);
            SCOPED_TRACE(extension);
            if (kv::test::OnWindows) {
                EXPECT_TRUE(Holds(installer, "OfferForType \"" + extension + "\"")) << "kelvane.nsi";
                EXPECT_TRUE(Holds(installer, "WithdrawFromType \"" + extension + "\"")) << "kelvane.nsi";
            }
            if (kv::test::OnWeb) {
                EXPECT_TRUE(Holds(pageTypes, "\"" + extension + "\"")) << "data/web/picture-types.json";
            }
            EXPECT_TRUE(Holds(readme, extension + " ") || Holds(readme, extension + "`")) << "README.md";
            if (LinuxBuild) {
                EXPECT_TRUE(Holds(manual, extension) && Holds(japaneseManual, extension)) << "data/man/";
            }
        }
    }
}

// The quoted names after `marker` in `text` ("OfferForType \".png\"" gives .png).
std::vector<std::string> QuotedAfter(const std::string& text, const std::string& marker)
{
    std::vector<std::string> names;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const std::size_t open = at + marker.size();
        const std::size_t close = text.find('"', open);
        if (close != std::string::npos)
            names.push_back(text.substr(open, close - open));
    }
    return names;
}

bool InTable(const std::string& extension)
{
    return kv::PictureFormatOfName("picture" + extension) != nullptr;
}

// And no place offers a name or type its build cannot read.
TEST(PictureFormatLists, NoPlaceOffersWhatItsBuildCannotRead)
{
    if (kv::test::OnWindows) {
        for (const std::string& extension :
            QuotedAfter(SourceFile("packaging/windows/kelvane.nsi"), "!insertmacro OfferForType \""))
            EXPECT_TRUE(InTable(extension)) << extension << " in kelvane.nsi";
    }
    if (kv::test::OnWeb) {
        for (const std::string& extension : QuotedAfter(SourceFile("data/web/picture-types.json"), "\"."))
            EXPECT_TRUE(InTable("." + extension)) << extension << " in picture-types.json";
    }
    if (LinuxBuild) {
        const std::string entry = SourceFile("data/kelvane.desktop");
        const std::size_t start = entry.find("MimeType=") + 9;
        std::string types = entry.substr(start, entry.find('\n', start) - start);
        for (std::size_t end; (end = types.find(';')) != std::string::npos; types.erase(0, end + 1)) {
            const std::string type = types.substr(0, end);
            bool known = type.starts_with("image/x-") || type == "image/bmp";
            for (const kv::PictureFormat& format : kv::PictureFormats())
                known = known || format.mediaType == type;
            EXPECT_TRUE(known) << type << " in kelvane.desktop";
        }
    }
}

} // namespace
