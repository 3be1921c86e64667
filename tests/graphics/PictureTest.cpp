// TPicture: owning and replacing its graphic, and loading a file into the graphic its name's
// extension chooses while keeping the old graphic when loading fails.
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// A graphic that records its own destruction.
class TrackedGraphic : public TGraphic {
public:
    explicit TrackedGraphic(bool& destroyed) : m_destroyed(destroyed) { }
    ~TrackedGraphic() override { m_destroyed = true; }
    int Width() const override { return 3; }
    int Height() const override { return 2; }
    void LoadFromFile(const std::string&) override { }
    void SaveToFile(const std::string&) override { }
    void ReadRegion(const TRect&, std::uint32_t*, std::ptrdiff_t) override { }

private:
    bool& m_destroyed;
};

// A scratch folder for files the test writes, removed afterwards.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
            / ("kelvane-picture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const auto path = m_folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    std::string Missing(const std::string& name) const { return (m_folder / name).string(); }

private:
    std::filesystem::path m_folder;
};

TEST(Picture, SetGraphicFreesTheOldGraphicAndReportsTheChange)
{
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    bool firstDestroyed = false;
    picture.SetGraphic(std::make_unique<TrackedGraphic>(firstDestroyed));
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Bitmap(), nullptr); // holds a graphic, but no bitmap

    picture.SetGraphic(std::make_unique<TBitmap>(5, 4));
    EXPECT_TRUE(firstDestroyed);
    ASSERT_NE(picture.Bitmap(), nullptr);
    EXPECT_EQ(picture.Bitmap()->Width(), 5);

    picture.SetGraphic(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(changes, 3);
}

TEST_F(PictureFiles, UnknownExtensionRaisesAndKeepsTheGraphic)
{
    const struct {
        std::string name;
        const char* shown; // the extension in the message: lower case, without its dot
    } cases[] = {
        { "photo.png", "png" },
        { "photo.GIF", "gif" },
        { "README", "" },
        { "my.pics/README", "" }, // the last dot lies before the last separator
        { "photo.jpg ", "jpg " }, // a trailing space is part of the extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPicture picture;
        bool destroyed = false;
        picture.SetGraphic(std::make_unique<TrackedGraphic>(destroyed));
        int changes = 0;
        picture.OnChange = [&] { ++changes; };
        try {
            picture.LoadFromFile(Missing(c.name));
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), FormatText(Texts::UnknownPictureExtension, { c.shown }));
        }
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(picture.Width(), 3);
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(PictureFiles, FailedLoadKeepsTheGraphicItHad)
{
    for (const char* name : { "absent.bmp", "absent.JPG", "absent.jpeg" }) {
        SCOPED_TRACE(name);
        TPicture picture;
        bool destroyed = false;
        picture.SetGraphic(std::make_unique<TrackedGraphic>(destroyed));
        EXPECT_THROW(picture.LoadFromFile(Missing(name)), Exception);
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(picture.Width(), 3);
    }
}

} // namespace
} // namespace kv
