// Every picture of the public test material (the bitmap suite with its bad files, the bitmap and
// JPEG corpora, many damaged on purpose, libpng's PngSuite, test set and crashers, libwebp's,
// giflib's and Pillow's WebP and GIF pictures, libheif's examples and fuzzing findings), the pictures with
// colour profiles and their twins (tests/data/colour), the WebP, GIF and HEIF forms with their twins
// (tests/data/webp, tests/data/gif, tests/data/heif) and every fuzzing finding, through the whole program:
// each run ends normally: without an error box it saves a complete JPEG, with one it saves nothing.
// Each run's exit status, saved bytes, trace and standard error (paths left out) must also be the
// Linux program's, recorded in tests/data/fingerprints/external-pictures.txt: the WebAssembly
// program is held to them, and the Windows program (which writes other paths in its trace and
// standard error) to their exit status and saved bytes.
#include "support/Platform.h"
#include "support/ProgramRun.h"
#include "support/SavedPicture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

const fs::path TestData = KELVANE_TEST_DATA;

std::vector<fs::path> PicturesOf(const std::vector<fs::path>& folders)
{
    std::vector<fs::path> pictures;
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file()
                && (extension == ".bmp" || extension == ".jpg" || extension == ".jpeg" || extension == ".png"
                    || extension == ".webp" || extension == ".gif" || extension == ".heic"
                    || extension == ".avif"))
                pictures.push_back(entry.path());
        }
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

struct PictureRun {
    fs::path picture;
    fs::path folder; // holds a copy of the picture, the output and the run's standard error
    std::optional<int> status; // nothing when the program did not exit
    std::string ending;
};

const fs::path Fingerprints = TestData / "fingerprints/external-pictures.txt";

std::string WholeFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// FNV-1a, 64 bits, in hexadecimal.
std::string Fingerprint(const std::string& bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char byte : bytes)
        hash = (hash ^ static_cast<std::uint8_t>(byte)) * 0x100000001B3;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// `text` with every occurrence of `folder` replaced by "<run>".
std::string WithoutFolder(std::string text, const std::string& folder)
{
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 5))
        text.replace(at, folder.size(), "<run>");
    return text;
}

// The trace without its font events: which font file a system opens is its own affair.
std::string WithoutFontEvents(const std::string& trace)
{
    std::string kept;
    std::size_t start = 0;
    while (start < trace.size()) {
        const std::size_t end = std::min(trace.find('\n', start), trace.size());
        const std::string_view line(trace.data() + start, end - start);
        if (line.find("\"event\":\"font\"") == std::string_view::npos) {
            kept += line;
            kept += '\n';
        }
        start = end + 1;
    }
    return kept;
}

// Standard error without the report LeakSanitizer adds at the end in sanitizer builds (the leaks
// its suppressions let pass), which no other build writes.
std::string WithoutSanitizerReport(std::string text)
{
    const std::size_t report
        = text.find("-----------------------------------------------------\nSuppressions used:");
    if (report != std::string::npos)
        text.erase(report);
    return text;
}

// A run as one line: picture, exit status, and the fingerprints of the saved file ("-": none),
// of the trace (without font events) and of standard error, their paths left out.
std::string RunLine(const std::string& picture, int status, const fs::path& folder)
{
    const fs::path output = folder / Utf8Path("Tessaro(OS9) ～ picture.jpg");
    const std::string name = Utf8Text(folder);
    return picture + " " + std::to_string(status) + " "
        + (fs::exists(output) ? Fingerprint(WholeFile(output)) : std::string("-")) + " "
        + Fingerprint(WithoutFolder(WithoutFontEvents(WholeFile(folder / "trace.jsonl")), name)) + " "
        + Fingerprint(WithoutFolder(WithoutSanitizerReport(WholeFile(folder / "stderr.txt")), name));
}

// A run line's picture, exit status and saved file's fingerprint.
std::string StatusAndOutput(const std::string& line)
{
    std::istringstream fields(line);
    std::string picture, status, output;
    fields >> picture >> status >> output;
    return picture + " " + status + " " + output;
}

// Runs the program headless on `run.picture`, copied into the run's own folder.
void RunOn(PictureRun& run)
{
    fs::create_directories(run.folder);
    const fs::path copy = run.folder / ("picture" + run.picture.extension().string());
    fs::copy_file(run.picture, copy);
    ChildProcess child = StartProgram({.arguments = {Utf8Text(copy)}}, run.folder);
    run.status = child.Wait();
    run.ending = child.Ending();
}

TEST(ExternalPictures, EveryPictureIsSavedWholeOrReportedWithNothingSaved)
{
    std::vector<fs::path> pictures = PicturesOf({TestData / "external/bmpsuite/b",
        TestData / "external/bmpsuite/g", TestData / "external/bmpsuite/q", TestData / "external/bmpsuite/x",
        TestData / "external/corpus", TestData / "external/libpng", TestData / "external/libwebp",
        TestData / "external/giflib", TestData / "external/pillow", TestData / "external/libheif",
        TestData / "colour", TestData / "webp", TestData / "gif", TestData / "heif", TestData / "fuzz"});
    ASSERT_GT(pictures.size(), 380u);
    // Under the sanitizers a run takes seconds: there a sample runs (every picture is still decoded
    // in-process by the graphics tests). Under Wine a run takes half a second, and all of them
    // fit in the Windows suite's time.
#if defined(__SANITIZE_ADDRESS__)
    std::vector<fs::path> sample; // the bad files and the findings, and a quarter of the rest
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string path = pictures[i].generic_string();
        if (i % 4 == 0 || path.find("/bmpsuite/b/") != std::string::npos
            || path.find("/fuzz/") != std::string::npos)
            sample.push_back(pictures[i]);
    }
    pictures = sample;
#endif
    TempFolder scratch;

    // A few runs at a time: most take a tenth of a second, some damaged JPEG files two seconds.
    // A test program under node has no threads: there they run one after another.
    const std::size_t parallel = OnWeb ? 0 : OnWindows ? 2 : 3;
    std::vector<PictureRun> runs;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        runs.push_back({pictures[i], scratch.Path() / std::to_string(i)});
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> runners;
    for (std::size_t i = 0; i < parallel; ++i)
        runners.emplace_back([&] {
            for (std::size_t run = next++; run < runs.size(); run = next++)
                RunOn(runs[run]);
        });
    for (std::thread& runner : runners)
        runner.join();
    if (parallel == 0)
        for (PictureRun& run : runs)
            RunOn(run);

    // The Linux program's runs, one line each (KELVANE_RECORD_FINGERPRINTS=FILE writes them anew).
    std::map<std::string, std::string> recorded;
    {
        std::ifstream file(Fingerprints);
        for (std::string line; std::getline(file, line);)
            if (!line.empty() && line[0] != '#')
                recorded[line.substr(0, line.find(' '))] = line;
    }
    std::ostringstream recording;
    recording << "# The Linux program's runs in ExternalPicturesTest: picture, exit status, FNV-1a of the\n"
                 "# saved file (-: none), of the trace and of standard error (the run's folder left out).\n";

    int withError = 0;
    for (const PictureRun& run : runs) {
        const std::string picture = fs::relative(run.picture, TestData).generic_string();
        SCOPED_TRACE(picture);
        const auto errorBytes = ReadBytes(run.folder / "stderr.txt");
        const std::string errorOutput(errorBytes.begin(), errorBytes.end());
        ASSERT_TRUE(run.status) << run.ending << "\n" << errorOutput;
        const int code = *run.status;
        const std::string line = RunLine(picture, code, run.folder);
        recording << line << "\n";
        if (recorded.contains(picture)) {
            if (!OnWindows) {
                EXPECT_EQ(line, recorded[picture]) << "the Linux program's run differs\n" << errorOutput;
            } else {
                // Its trace and standard error spell paths its own way: the exit status and the
                // saved bytes must still be the Linux program's.
                EXPECT_EQ(StatusAndOutput(line), StatusAndOutput(recorded[picture]))
                    << "the Linux program's exit status or saved bytes differ\n"
                    << errorOutput;
            }
        }
        EXPECT_TRUE(code == 0 || code == 1) << code << "\n" << errorOutput;
        // libpng's pictures, as external/README.md says: its crashers are refused (but the one whose
        // empty chunks libpng drops), the rest framed.
        if (picture.starts_with("external/libpng/")) {
            const bool refused = picture.find("/crashers/") != std::string::npos
                && !picture.ends_with("/empty_ancillary_chunks.png");
            EXPECT_EQ(code, refused ? 1 : 0) << errorOutput;
        }
        // libwebp's and giflib's pictures are all framed; of Pillow's, those README.md names are
        // refused.
        if (picture.starts_with("external/libwebp/") || picture.starts_with("external/giflib/")
            || picture.starts_with("external/pillow/")) {
            const bool refused = picture.ends_with("/decompression_bomb.gif")
                || picture.ends_with("/issue_2811.gif") || picture.ends_with("/no_palette.gif");
            EXPECT_EQ(code, refused ? 1 : 0) << errorOutput;
        }
        // libheif's: its two examples and the colors-* files are framed, its other fuzzing findings
        // refused.
        if (picture.starts_with("external/libheif/")) {
            const bool framed = picture.find("/example.") != std::string::npos
                || picture.find("/colors-") != std::string::npos;
            EXPECT_EQ(code, framed ? 0 : 1) << errorOutput;
        }
        EXPECT_EQ(errorOutput.find("Sanitizer"), std::string::npos) << errorOutput;
        EXPECT_EQ(errorOutput.find("runtime error"), std::string::npos) << errorOutput;
        withError += code == 1;
        const fs::path output = run.folder / Utf8Path("Tessaro(OS9) ～ picture.jpg");
        if (code == 1) {
            EXPECT_FALSE(fs::exists(output)) << "saved although an error box was shown";
            continue;
        }
        const JpegMarkers saved = ReadJpegMarkers(ReadBytes(output));
        EXPECT_TRUE(saved.jfif && saved.endsWithEoi && saved.width > 0) << "no complete output";
    }
    std::printf("%zu pictures run: %zu without an error box, %d with one\n", runs.size(),
        runs.size() - std::size_t(withError), withError);
    if (const char* record = std::getenv("KELVANE_RECORD_FINGERPRINTS")) {
        std::ofstream(record, std::ios::binary) << recording.str();
    } else if (!OnWindows) {
        EXPECT_FALSE(recorded.empty()) << Fingerprints << " holds no runs";
    }
}

} // namespace
