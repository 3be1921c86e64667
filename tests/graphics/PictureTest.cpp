// TPicture: owning and replacing its graphic, and loading a file with an accepted name into the
// graphic its content chooses while keeping the old graphic when loading fails.
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// A graphic that records its own destruction.
class TrackedGraphic : public TGraphic {
public:
    explicit TrackedGraphic(bool& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~TrackedGraphic() override { m_destroyed = true; }
    // The 3 by 2 size identifies this graphic: the other graphics in these tests are 5, 4 or 0
    // wide, so a picture width of 3 means the tracked one is still held.
    int Width() const override { return 3; }
    int Height() const override { return 2; }
    // Loading, saving and reading pixels do nothing here, as the tests only look at this graphic's
    // size and its destruction.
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
        // The test's name in the path keeps the folders of this fixture's tests apart; the cases
        // inside one test share a folder, so they use different file names.
        m_folder = std::filesystem::temp_directory_path()
            / ("kelvane-picture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Writes the bytes as a file in the scratch folder and returns its full path. An empty vector
    // gives an existing file of zero bytes, which is a different case from a missing file.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const auto path = m_folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path and loads the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    // Only builds a path and creates nothing. An empty name gives the scratch folder itself, which
    // MakePictureBytes is handed.
    std::string Missing(const std::string& name) const { return (m_folder / name).string(); }

private:
    std::filesystem::path m_folder;
};

TEST(Picture, SetGraphicFreesTheOldGraphicAndReportsTheChange)
{
    TPicture picture;
    int changes = 0;
    // Set before the first graphic, so all three SetGraphic calls below count: the tracked
    // graphic, the bitmap and the null.
    picture.OnChange = [&] { ++changes; };
    bool firstDestroyed = false;
    picture.SetGraphic(std::make_unique<TrackedGraphic>(firstDestroyed));
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Bitmap(), nullptr); // holds a graphic, but no bitmap

    picture.SetGraphic(std::make_unique<TBitmap>(5, 4));
    EXPECT_TRUE(firstDestroyed);
    ASSERT_NE(picture.Bitmap(), nullptr);
    EXPECT_EQ(picture.Bitmap()->Width(), 5);

    // Null is a valid argument: it empties the picture, whose width is then 0, and still reports a
    // change.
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
        {"photo.tif", "tif"},
        {"photo.TIFF", "tiff"},
        {"README", ""},
        // The last dot lies before the last separator.
        {kv::test::OnWindows ? "my.pics\\README" : "my.pics/README", ""},
        // On Windows a trailing space is part of the extension; on POSIX it ends the name.
        {"photo.jpg ", "jpg "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!kv::test::OnWindows && c.name.ends_with(' '))
            continue;
        TPicture picture;
        bool destroyed = false;
        picture.SetGraphic(std::make_unique<TrackedGraphic>(destroyed));
        int changes = 0;
        // Attached after the tracked graphic is in place, so that setting it is not counted and
        // the expected number of changes is 0.
        picture.OnChange = [&] { ++changes; };
        try {
            // The file does not exist, yet the expected error is about the extension: the name is
            // refused before a missing file could be reported.
            picture.LoadFromFile(Missing(c.name));
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), FormatText(Texts::UnknownPictureExtension, {c.shown}));
        }
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(picture.Width(), 3);
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(PictureFiles, FailedLoadKeepsTheGraphicItHad)
{
    // These extensions are accepted, in either case, so the load gets past the name check and
    // fails because there is no file.
    for (const char* name : {"absent.bmp", "absent.JPG", "absent.jpeg"}) {
        SCOPED_TRACE(name);
        TPicture picture;
        bool destroyed = false;
        picture.SetGraphic(std::make_unique<TrackedGraphic>(destroyed));
        EXPECT_THROW(picture.LoadFromFile(Missing(name)), Exception);
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(picture.Width(), 3);
    }
}

// The bytes of a small bitmap file and of a small JPEG file, made by the graphics' own writers.
struct PictureBytes {
    std::vector<std::uint8_t> bitmap;
    std::vector<std::uint8_t> jpeg;
};

// The folder must already exist, as the bitmap goes through a file there: source.bmp is saved and
// read back, while the JPEG is encoded in memory from the same picture.
PictureBytes MakePictureBytes(const std::filesystem::path& folder)
{
    // The width of 4 is what the table of cases expects from each file that holds a real picture.
    TBitmap picture(4, 3, RGB(200, 10, 10));
    const auto bitmapFile = folder / "source.bmp";
    picture.SaveToFile(bitmapFile.string());
    std::ifstream in(bitmapFile, std::ios::binary);
    // The inner empty braces are the end-of-stream iterator; the outer ones leave the JPEG bytes
    // empty until Encode() fills them.
    PictureBytes bytes {{std::istreambuf_iterator<char>(in), {}}, {}};
    TJPEGImage jpeg;
    jpeg.Assign(picture);
    bytes.jpeg = jpeg.Encode();
    return bytes;
}

TEST_F(PictureFiles, ChoosesTheGraphicByTheContentForEveryAcceptedName)
{
    const PictureBytes bytes = MakePictureBytes(std::filesystem::path(Missing("")));
    const std::string jpegError = FormatText(Texts::JpegError, {""}); // the code follows
    const std::vector<std::uint8_t> none;
    const std::vector<std::uint8_t> noise(64, 0x5A);
    const struct {
        const char* name;
        // A reference, so the byte vectors declared above must outlive the table.
        const std::vector<std::uint8_t>& content;
        bool isBitmap;
        // An empty file loads without an error and gives a graphic of width 0. Rows that expect an
        // error never reach the width check.
        int width;
        std::string errorPrefix; // empty: loads
    } cases[] = {
        {"cat.BMP", bytes.bitmap, true, 4, ""},
        {"cat.jpg", bytes.jpeg, false, 4, ""},
        {"cat.JPeG", bytes.jpeg, false, 4, ""},
        {"cat.dib", bytes.bitmap, true, 4, ""},
        {"cat.jpe", bytes.jpeg, false, 4, ""},
        {"cat.JFIF", bytes.jpeg, false, 4, ""},
        // The content decides, whatever the name says.
        {"bitmap.jpeg", bytes.bitmap, true, 4, ""},
        {"jpeg.bmp", bytes.jpeg, false, 4, ""},
        {"jpeg.dib", bytes.jpeg, false, 4, ""},
        // Content of no format goes to the reader the name chose, which says what is wrong.
        {"empty.bmp", none, true, 0, ""},
        {"empty.jpg", none, false, 0, ""},
        {"noise.jpg", noise, false, 0, jpegError},
        {"noise.bmp", noise, true, 0, Texts::InvalidBitmap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPicture picture;
        bool destroyed = false;
        picture.SetGraphic(std::make_unique<TrackedGraphic>(destroyed));
        const std::string file = Write(c.name, c.content);
        if (!c.errorPrefix.empty()) {
            try {
                picture.LoadFromFile(file);
                ADD_FAILURE() << "no error";
            } catch (const Exception& error) {
                // Only the start is compared, because the JPEG message goes on with a code that
                // the prefix leaves out.
                EXPECT_EQ(error.Message().substr(0, c.errorPrefix.size()), c.errorPrefix) << error.Message();
            }
            EXPECT_FALSE(destroyed);
            continue;
        }
        picture.LoadFromFile(file);
        // A successful load frees the old graphic, even when the new one comes from an empty file.
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(picture.Bitmap() != nullptr, c.isBitmap);
        // Together with the line above, this pins the class both ways: jpeg.bmp must give a
        // TJPEGImage and no bitmap.
        EXPECT_EQ(dynamic_cast<TJPEGImage*>(picture.Graphic()) != nullptr, !c.isBitmap);
        EXPECT_EQ(picture.Width(), c.width);
    }
}

TEST_F(PictureFiles, EmptyJpegFileFailsAtItsFirstDraw)
{
    TPicture picture;
    // Loading the empty file must succeed here; an exception at this point would fail the test,
    // since only the draw is inside the try block.
    picture.LoadFromFile(Write("empty.jpg", {}));
    TBitmap target(10, 10);
    try {
        target.Canvas().Draw(-3, -3, *picture.Graphic());
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        const std::string jpegError = FormatText(Texts::JpegError, {""});
        EXPECT_EQ(error.Message().substr(0, jpegError.size()), jpegError) << error.Message();
    }
}

} // namespace
} // namespace kv
