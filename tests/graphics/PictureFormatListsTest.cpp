// Every place outside the program that lists the picture formats Kelvane reads (the desktop
// entry, the Windows installer's Open with, the page's file types, the information pages, the
// manual pages and the README) lists each format of the one table, with every name it accepts.
#include "platform/graphics/PictureFormats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

TEST(PictureFormatLists, EveryPlaceListsEveryFormatAndName)
{
    const std::string desktopEntry = SourceFile("data/kelvane.desktop");
    const std::string installer = SourceFile("packaging/windows/kelvane.nsi");
    const std::string pageTypes = SourceFile("data/web/picture-types.json");
    const std::string readme = SourceFile("README.md");
    const std::string manual = SourceFile("data/man/kelvane.1");
    const std::string japaneseManual = SourceFile("data/man/kelvane.ja.1");
    const std::string informationPages[]
        = {SourceFile("data/information/kelvane-info.html"), SourceFile("data/web/kelvane-info.html")};
    for (const kv::PictureFormat& format : kv::PictureFormats()) {
        const std::string name(format.name);
        const std::string mediaType(format.mediaType);
        SCOPED_TRACE(name);
        EXPECT_TRUE(Holds(desktopEntry, mediaType + ";")) << "data/kelvane.desktop";
        EXPECT_TRUE(Holds(pageTypes, "\"" + mediaType + "\"")) << "data/web/picture-types.json";
        EXPECT_TRUE(Holds(manual, name) && Holds(japaneseManual, name)) << "data/man/";
        for (const std::string& page : informationPages)
            EXPECT_TRUE(Holds(page, name)) << "an information page";
        for (std::string_view view : format.extensions) {
            const std::string extension(view);
            SCOPED_TRACE(extension);
            EXPECT_TRUE(Holds(installer, "OfferForType \"" + extension + "\"")) << "kelvane.nsi";
            EXPECT_TRUE(Holds(installer, "WithdrawFromType \"" + extension + "\"")) << "kelvane.nsi";
            EXPECT_TRUE(Holds(pageTypes, "\"" + extension + "\"")) << "data/web/picture-types.json";
            EXPECT_TRUE(Holds(readme, extension + " ") || Holds(readme, extension + "`")) << "README.md";
            EXPECT_TRUE(Holds(manual, extension) && Holds(japaneseManual, extension)) << "data/man/";
        }
    }
}

} // namespace
