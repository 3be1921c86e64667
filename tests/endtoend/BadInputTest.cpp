// Hostile and unlucky input through the whole program on the headless backend: pictures cut at
// each header boundary, names and files the system treats specially, a disk that fills up while
// the output is written, pictures that declare enormous sizes. Every run must end with the box it
// should show, leave the source as it was, and leave either no output or a complete JPEG, never
// a temporary file.
#include "support/BmpFile.h"
#include "support/Platform.h"
#include "support/ProgramRun.h"
#include "support/SavedPicture.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/ErrorText.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <vector>

namespace {

using namespace kv::test;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string Prefix = "Tessaro(OS9) ～ ";
const std::string StreamReadError = std::string(kv::Texts::StreamReadError) + ".";
const std::string JpegErrorPrefix = "JPEG エラー #";

std::string CannotCreate(const std::string& name)
{
    return kv::FormatText(kv::Texts::FileCannotCreate, {name}) + ".";
}

std::string NotFound(const std::string& name)
{
    return kv::FormatText(kv::Texts::DroppedFileNotFound, {name}) + ".";
}

// What a run must leave behind.
struct Outcome {
    int exitStatus = 0;
    std::string error; // the one error box's text, "" for none; ending in "#": a prefix
    int outputSide = 0; // the saved picture's side, 0 when nothing may be saved
};

// What can be seen of a source file from outside: its size and time, and its bytes unless it is
// too large to read quickly.
struct SourceState {
    std::uintmax_t size;
    fs::file_time_type written;
    Bytes bytes;
    friend bool operator==(const SourceState&, const SourceState&) = default;
};

std::optional<SourceState> StateOf(const std::string& path)
{
    const fs::path file = Utf8Path(path);
    if (!fs::is_regular_file(fs::symlink_status(file)))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(file);
    return SourceState {size, fs::last_write_time(file), size <= (16u << 20) ? ReadBytes(file) : Bytes {}};
}

class BadInputTest : public testing::Test {
protected:
    ProgramResult Run(const ProgramRun& run) { return RunProgram(run, scratch.Path()); }

    // Runs the program on `source` (inside the pictures folder) and checks the outcome: the
    // boxes, the exit status, the source's bytes, and that the folder holds exactly what it held
    // before plus, when something is saved, the output as a complete JPEG of the expected size.
    // `earlier` is what stood under the output name before the run and must survive a failure.
    void RunAndExpect(const std::string& source, const Outcome& expected, ProgramRun run = {},
        const std::optional<Bytes>& earlier = std::nullopt)
    {
        const fs::path folder = Utf8Path(source).parent_path();
        const std::vector<std::string> namesBefore = FolderNames(folder);
        const std::optional<SourceState> sourceBefore = StateOf(source);
        run.arguments.push_back(source);
        if (!run.answers)
            run.answers = "ok,ok,ok";

        const ProgramResult result = Run(run);

        EXPECT_EQ(result.exitStatus, expected.exitStatus) << result.errorOutput;
        std::vector<std::string> errors;
        for (const TraceEntry& box : result.trace.Events("box"))
            if (box.Text("kind") == "error")
                errors.push_back(box.Text("text"));
        EXPECT_EQ(errors.size(), expected.error.empty() ? 0u : 1u) << result.errorOutput;
        if (!expected.error.empty() && !errors.empty()) {
            if (expected.error.ends_with("#")) {
                EXPECT_TRUE(errors[0].starts_with(expected.error) && errors[0].ends_with(".")) << errors[0];
            } else {
                EXPECT_EQ(errors[0], expected.error);
            }
        }
        if (sourceBefore) {
            EXPECT_TRUE(StateOf(source) == sourceBefore) << "the source changed";
        }

        const std::string output
            = Utf8Text(folder / Utf8Path(Prefix + kv::ExtractFileName(kv::ChangeFileExt(source, ".jpg"))));
        std::vector<std::string> namesAfter = namesBefore;
        if (expected.outputSide > 0 && !earlier)
            namesAfter.push_back(Utf8Text(Utf8Path(output).filename()));
        std::sort(namesAfter.begin(), namesAfter.end());
        EXPECT_EQ(FolderNames(folder), namesAfter) << "only the output is new, and no temporary file is left";

        if (expected.outputSide == 0) {
            EXPECT_EQ(result.trace.Count("file"), 0u);
            if (earlier) {
                EXPECT_TRUE(ReadBytes(output) == *earlier) << "the earlier output changed";
            }
            return;
        }
        const Bytes saved = ReadBytes(output);
        const JpegMarkers markers = ReadJpegMarkers(saved);
        EXPECT_TRUE(markers.jfif && markers.endsWithEoi) << "an incomplete output";
        EXPECT_EQ(markers.width, expected.outputSide);
        EXPECT_EQ(markers.height, expected.outputSide);
        const auto files = result.trace.Events("file");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].Int("bytes"), (long long)saved.size());
    }

    TempFolder pictures;
    TempFolder scratch;
};

// Where each marker segment of a JPEG file ends, up to the end of the scan header.
std::vector<std::size_t> SegmentEnds(const Bytes& jpeg)
{
    std::vector<std::size_t> ends = {2}; // SOI
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const int marker = jpeg[pos + 1];
        pos += 2 + (std::size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3]);
        ends.push_back(pos);
        if (marker == 0xDA)
            break;
    }
    return ends;
}

TEST_F(BadInputTest, PictureCutAtEachHeaderBoundary)
{
    // 40×30 pictures: loaded, the window is 30 pixels square. A file that ends anywhere inside its
    // headers is a stream read error (bitmap) or libjpeg's error (JPEG), and nothing is saved; one
    // that ends inside the pixels the frame shows is incomplete, and nothing is saved either. An
    // empty file is incomplete too.
    Bytes pixels8(40 * 30);
    for (std::size_t i = 0; i < pixels8.size(); ++i)
        pixels8[i] = std::uint8_t(i % 16);
    const Bytes palette = BmpFile()
                              .Width(40)
                              .Height(30)
                              .BitCount(8)
                              .ColorsUsed(16)
                              .Palette(std::vector<std::uint32_t>(16, 0x336699))
                              .Pixels(pixels8)
                              .Bytes();
    const std::size_t paletteStart = 14 + 40, palettePixels = paletteStart + 16 * 4;
    const Bytes bitFields = BmpFile()
                                .Width(40)
                                .Height(30)
                                .BitCount(16)
                                .Compression(3)
                                .Masks(0xF800, 0x07E0, 0x001F)
                                .Pixels(Bytes(40 * 30 * 2, 0x5A))
                                .Bytes();
    const std::size_t masksStart = 14 + 40, bitFieldPixels = masksStart + 12;
    SavePhotoJpeg(scratch / "photo.jpg", 40, 30);
    const Bytes jpeg = ReadBytes(scratch / "photo.jpg");
    const std::vector<std::size_t> segmentEnds = SegmentEnds(jpeg);
    const std::size_t scanStart = segmentEnds.back();
    ASSERT_GT(segmentEnds.size(), 5u);
    // A tall picture whose last rows lie below the crop: data that end there are never read.
    SavePhotoJpeg(scratch / "tall.jpg", 200, 1600);
    const Bytes tall = ReadBytes(scratch / "tall.jpg");

    const Outcome loaded {0, "", 30};
    const Outcome incomplete {1, kv::ErrorBoxText(kv::Texts::PictureIncomplete), 0};
    struct Cut {
        const char* name;
        const Bytes* file;
        std::size_t length;
        Outcome outcome;
    };
    std::vector<Cut> cuts;
    for (const std::size_t length :
        {std::size_t(1), std::size_t(2), std::size_t(13), std::size_t(14), std::size_t(17), std::size_t(18),
            std::size_t(53), std::size_t(54), paletteStart + 1, palettePixels - 1})
        cuts.push_back({"cut.bmp", &palette, length, {1, StreamReadError, 0}});
    // Rows are stored bottom-up: 15 rows leave out the middle row that the frame shows.
    for (const std::size_t length : {palettePixels, palettePixels + 1, palettePixels + 15 * 40})
        cuts.push_back({"cut.bmp", &palette, length, incomplete});
    cuts.push_back({"cut.bmp", &palette, palette.size() - 1, loaded});
    for (const std::size_t length : {masksStart, masksStart + 4, bitFieldPixels - 1})
        cuts.push_back({"cut.bmp", &bitFields, length, {1, StreamReadError, 0}});
    for (const std::size_t length : {bitFieldPixels, bitFieldPixels + 1})
        cuts.push_back({"cut.bmp", &bitFields, length, incomplete});
    cuts.push_back({"cut.bmp", &bitFields, bitFields.size() - 1, loaded});
    cuts.push_back({"cut.bmp", &palette, 0, incomplete});
    cuts.push_back({"cut.jpg", &jpeg, 0, incomplete});
    for (const std::size_t end : segmentEnds) {
        for (const std::size_t length : {end - 1, end})
            if (length < scanStart - 1)
                cuts.push_back({"cut.jpg", &jpeg, length, {1, JpegErrorPrefix, 0}});
    }
    // libjpeg reads the first byte of the end marker it puts in for missing data as the scan
    // header's last byte (successive approximation, ignored in a sequential picture) and only
    // warns. From the scan on, data that end early are incomplete, unless only the end marker
    // is missing.
    for (const std::size_t length : {scanStart - 1, scanStart, scanStart + 1, (scanStart + jpeg.size()) / 2})
        cuts.push_back({"cut.jpg", &jpeg, length, incomplete});
    for (const std::size_t length : {jpeg.size() - 2, jpeg.size() - 1})
        cuts.push_back({"cut.jpg", &jpeg, length, loaded});
    cuts.push_back({"cut.jpg", &tall, tall.size() * 19 / 20, {0, "", 200}});

    for (const Cut& cut : cuts) {
        SCOPED_TRACE(std::string(cut.name) + " cut to " + std::to_string(cut.length) + " of "
            + std::to_string(cut.file->size()) + " bytes");
        RemoveFolder(pictures.Path());
        fs::create_directory(pictures.Path());
        WriteBytes(
            pictures / cut.name, Bytes(cut.file->begin(), cut.file->begin() + std::ptrdiff_t(cut.length)));
        RunAndExpect(pictures / cut.name, cut.outcome);
    }
}

TEST_F(BadInputTest, NamesAndFilesTheSystemTreatsSpecially)
{
    const auto photo = [](const std::string& path) { SavePhotoJpeg(path, 300, 200); };
    const std::string longName = std::string(251, 'a') + ".jpg"; // 255 bytes, the most a name may have
    std::string deepFolders; // a picture whose path is longer than Windows' classic 260 characters
    for (int depth = 0; depth < 5; ++depth)
        deepFolders += std::string(60, char('a' + depth)) + "/";
    struct Case {
        const char* what;
        std::string name; // below the pictures folder; its folders are created
        std::function<void(const std::string&)> make;
        Outcome outcome;
    };
    std::vector<Case> cases = {
        {"Japanese folders", "写真/二〇二四年/猫.jpg", photo, {0, "", 200}},
        // In code page 932 the second byte of 表 is 0x5C, the backslash.
        {"a folder 写真 holding 表.jpg", "写真/表.jpg", photo, {0, "", 200}},
        {"a path longer than 260 characters", deepFolders + "picture.jpg", photo, {0, "", 200}},
        // The output's name is the prefix longer than the longest name the folder can hold.
        {"a name of 255 bytes", longName, photo, {1, CannotCreate(pictures / (Prefix + longName)), 0}},
    };
#ifndef _WIN32
    // POSIX only: Windows has no FIFOs, and its names are UTF-16, which every name is.
    cases.insert(cases.end(),
        {
            // Not regular files: refused before they are opened (a FIFO would block the open).
            {"a FIFO named like a bitmap", "pipe.bmp",
                [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
                {1, NotFound(pictures / "pipe.bmp"), 0}},
            {"a dangling symbolic link", "gone.jpg",
                [](const std::string& path) { fs::create_symlink("missing.jpg", path); },
                {1, NotFound(pictures / "gone.jpg"), 0}},
            {"a name that is no UTF-8", "\xff\xfe\x80.jpg", photo, {0, "", 200}},
        });
    // Under node a FIFO is made a plain file, and arguments pass through JavaScript strings,
    // which hold UTF-8 only.
    if (OnWeb)
        std::erase_if(
            cases, [](const Case& c) { return c.name == "pipe.bmp" || c.name == "\xff\xfe\x80.jpg"; });
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = pictures / c.name;
        fs::create_directories(Utf8Path(path).parent_path());
        c.make(path);
        RunAndExpect(path, c.outcome);
        RemoveFolder(pictures.Path());
        fs::create_directory(pictures.Path());
    }
}

TEST_F(BadInputTest, FileWithoutReadPermissionCannotBeOpened)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "read permission taken away with chmod, and setpriv to drop root's, are POSIX's";
#else
    ProgramRun run;
    if (::geteuid() == 0) {
        // Root reads any file: the program runs as nobody instead, in folders anyone may write to.
        if (!fs::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "running as root without setpriv to drop the privileges";
        run.program = "/usr/bin/setpriv";
        run.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", KELVANE_PROGRAM};
        fs::permissions(pictures.Path(), fs::perms::all);
        fs::permissions(scratch.Path(), fs::perms::all);
    }
    for (const char* name : {"locked.jpg", "locked.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = pictures / name;
        if (std::string(name).ends_with(".bmp"))
            SavePhotoBitmap(path, 300, 200);
        else
            SavePhotoJpeg(path, 300, 200);
        fs::permissions(path, fs::perms::none);
        RunAndExpect(path, {1, kv::ErrorBoxText(kv::FormatText(kv::Texts::FileCannotOpen, {path})), 0}, run);
        fs::remove(Utf8Path(path));
        fs::remove(Utf8Path(pictures / (Prefix + kv::ChangeFileExt(name, ".jpg"))));
    }
#endif
}

#ifndef _WIN32
// A picture of noise, whose JPEG is large whatever the quality.
Bytes NoiseJpeg(int width, int height, int quality)
{
    kv::TBitmap noise(width, height);
    std::uint32_t state = 12345;
    for (std::uint32_t& pixel : noise.Pixels()) {
        state = state * 1103515245 + 12345;
        pixel = state >> 8 & 0xFFFFFF;
    }
    kv::TJPEGImage jpeg;
    jpeg.Assign(noise);
    jpeg.SetCompressionQuality(quality);
    return jpeg.Encode();
}

// Lets the child processes started meanwhile write files of at most `bytes`; a write past that
// fails with EFBIG (the signal it would raise is ignored, and exec keeps it ignored).
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit {bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = nullptr;
};

#endif

TEST_F(BadInputTest, DiskThatFillsUpDuringTheSaveKeepsTheEarlierOutput)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "a file-size limit (setrlimit) and a small tmpfs are POSIX's";
#else
    // The noise crop's output is some hundred kilobytes; the earlier output is a small picture.
    const Bytes source = NoiseJpeg(800, 600, 50);
    SavePhotoJpeg(scratch / "earlier.jpg", 60, 40);
    const Bytes earlier = ReadBytes(scratch / "earlier.jpg");

    {
        SCOPED_TRACE("a file-size limit below the output's size");
        const std::string path = pictures / "noise.jpg";
        WriteBytes(path, source);
        WriteBytes(pictures / (Prefix + "noise.jpg"), earlier);
        const ScopedFileSizeLimit limit(64 * 1024);
        RunAndExpect(path, {1, CannotCreate(pictures / (Prefix + "noise.jpg")), 0}, {}, earlier);
    }

    SCOPED_TRACE("a file system that is full");
    const fs::path mountPoint = pictures.Path() / "small";
    fs::create_directory(mountPoint);
    const std::string size = "size=" + std::to_string(source.size() + earlier.size() + 32 * 1024);
    if (::mount("kelvane-test", mountPoint.c_str(), "tmpfs", 0, size.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    const std::unique_ptr<const char, void (*)(const char*)> unmount(
        mountPoint.c_str(), [](const char* path) { ::umount2(path, MNT_DETACH); });
    const std::string path = (mountPoint / "noise.jpg").string();
    WriteBytes(path, source);
    WriteBytes(mountPoint / (Prefix + "noise.jpg"), earlier);
    ASSERT_EQ(ReadBytes(path), source);
    RunAndExpect(path, {1, CannotCreate((mountPoint / (Prefix + "noise.jpg")).string()), 0}, {}, earlier);
#endif
}

TEST_F(BadInputTest, PicturesDeclaringHugeSizesRunInBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit in a limited address space";
#endif
    if (!OnWindows && !OnWeb && !fs::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "prlimit is not installed";
    const std::string outOfMemory = kv::ErrorBoxText(kv::SystemErrorText(kv::Texts::OutOfMemoryCode));
    const std::string incomplete = kv::ErrorBoxText(kv::Texts::PictureIncomplete);
    const fs::path fixtures = fs::path(KELVANE_TEST_DATA) / "fuzz/jpeg";
    // A few bytes of data declare pictures of up to 2^62 pixels. The program draws the centred
    // crop with 1 GiB of address space; only the rows and columns it shows are decoded, and they
    // are missing from the file: the picture is incomplete. A run-length stream may leave any
    // pixel out, so what it leaves out is black.
    Bytes endlessDeltas;
    for (int i = 0; i < 250000; ++i)
        endlessDeltas.insert(endlessDeltas.end(), {0, 2, 0, 0});
    endlessDeltas.insert(endlessDeltas.end(), {0, 2, 255, 255, 0, 1});
    SavePhotoJpeg(scratch / "small.jpg", 16, 16);
    Bytes hugeJpeg = ReadBytes(scratch / "small.jpg");
    std::size_t frame = 0; // the baseline frame header: FF C0, length, precision, height, width
    for (std::size_t i = 2; i + 9 < hugeJpeg.size() && frame == 0; ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0)
            frame = i;
    ASSERT_NE(frame, 0u);
    for (const std::size_t at : {frame + 5, frame + 7}) {
        hugeJpeg[at] = 0xFF; // 65500 = 0xFFDC
        hugeJpeg[at + 1] = 0xDC;
    }
    const struct {
        const char* what;
        const char* name;
        Bytes bytes;
        std::string error; // the error box, "" for none
    } cases[] = {
        {"2^31 - 1 square, 32 bits", "huge.bmp",
            BmpFile()
                .Width(INT32_MAX)
                .Height(INT32_MAX)
                .BitCount(32)
                .Pixels({1, 2, 3, 0, 4, 5, 6, 0})
                .Bytes(),
            incomplete},
        {"2^31 - 1 square, run-length coded", "huge.bmp",
            BmpFile()
                .Width(INT32_MAX)
                .Height(INT32_MAX)
                .BitCount(8)
                .Compression(1)
                .Palette({0xFF0000})
                .Pixels({2, 0, 0, 1})
                .Bytes(),
            {}},
        {"a run-length stream of endless deltas", "deltas.bmp",
            BmpFile()
                .Width(1000)
                .Height(1000)
                .BitCount(8)
                .Compression(1)
                .Palette({0xFF0000})
                .Pixels(endlessDeltas)
                .Bytes(),
            {}},
        {"3000000 × 2000000 from the bitmap suite", "reallybig.bmp",
            ReadBytes(fs::path(KELVANE_TEST_DATA) / "external/bmpsuite/b/reallybig.bmp"), incomplete},
        {"a JPEG of 65500 × 65500 over a few bytes", "huge.jpg", hugeJpeg, incomplete},
        // Dithered greyscale would read every row above the crop; they are skipped instead.
        {"a greyscale JPEG of 65500 × 65500 over a few bytes", "grey.jpg",
            ReadBytes(fixtures / "greyscale-declaring-65500x65500.jpg"), incomplete},
        // Read in several scans, a picture needs its whole coefficient buffer, which libjpeg is
        // allowed only as far as the file can describe it.
        {"a progressive JPEG of 65500 × 65500 over a few bytes", "progressive.jpg",
            ReadBytes(fixtures / "progressive-greyscale-declaring-65500x65500.jpg"), outOfMemory},
        {"an arithmetic-coded progressive JPEG of 64032 × 25648 over 300 bytes", "arithmetic.jpg",
            ReadBytes(fixtures / "arithmetic-progressive-declaring-64032x25648.jpg"), outOfMemory},
    };
    // On Windows the program runs without a limit (there is no prlimit): the rows that show it
    // bounded still run, and those whose outcome is the limit's are left out. The WebAssembly
    // program has its limit built in: its memory cannot grow past 1 GiB (KELVANE_WEB_MEMORY_CEILING).
    ProgramRun run;
    if (!OnWindows && !OnWeb) {
        run.program = "/usr/bin/prlimit";
        run.arguments = {"--as=" + std::to_string(1u << 30), KELVANE_PROGRAM};
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (OnWindows && c.error == outOfMemory)
            continue;
        const std::string path = pictures / c.name;
        WriteBytes(path, c.bytes);
        RunAndExpect(path, {c.error.empty() ? 0 : 1, c.error, c.error.empty() ? 600 : 0}, run);
        fs::remove(Utf8Path(path));
        fs::remove(Utf8Path(pictures / (Prefix + kv::ChangeFileExt(c.name, ".jpg"))));
    }

    // A run-length coded file really as large as 2 GiB (sparse, so it costs no disk): its
    // stream is held in memory, which the limit does not allow. The user hears so.
    const std::string path = pictures / "sparse.bmp";
    WriteBytes(path,
        BmpFile()
            .Width(1000)
            .Height(1000)
            .BitCount(8)
            .Compression(1)
            .Palette({0xFF0000})
            .Pixels({0, 1})
            .Bytes());
    if (OnWindows)
        GTEST_SKIP() << "the rows that need a 1 GiB address-space limit (prlimit) are POSIX's";
    if (OnWeb) {
        // Under node, emscripten's truncate passes no length of 2 GiB or more: the system's does.
        ChildProcess truncate({.program = "/usr/bin/truncate", .arguments = {"-s", "2147483648", path}});
        ASSERT_EQ(truncate.Wait(), 0) << truncate.Ending();
    } else {
        fs::resize_file(path, std::uintmax_t(2) << 30);
    }
    RunAndExpect(path, {1, outOfMemory, 0}, run);
}

} // namespace
