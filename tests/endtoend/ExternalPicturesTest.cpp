// Every picture of the public test material (the bitmap suite with its bad files, the bitmap and
// JPEG corpora, many damaged on purpose) and every fuzzing finding, through the whole program:
// each run ends normally: without an error box it saves a complete JPEG, with one it saves nothing.
#include "support/Platform.h"
#include "support/ProgramRun.h"
#include "support/SavedPicture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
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
                && (extension == ".bmp" || extension == ".jpg" || extension == ".jpeg"))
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
    std::vector<fs::path> pictures = PicturesOf(
        {TestData / "external/bmpsuite/b", TestData / "external/bmpsuite/g", TestData / "external/bmpsuite/q",
            TestData / "external/bmpsuite/x", TestData / "external/corpus", TestData / "fuzz"});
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
    const std::size_t parallel = OnWindows ? 2 : 3;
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

    int withError = 0;
    for (const PictureRun& run : runs) {
        SCOPED_TRACE(fs::relative(run.picture, TestData).generic_string());
        const auto errorBytes = ReadBytes(run.folder / "stderr.txt");
        const std::string errorOutput(errorBytes.begin(), errorBytes.end());
        ASSERT_TRUE(run.status) << run.ending << "\n" << errorOutput;
        const int code = *run.status;
        EXPECT_TRUE(code == 0 || code == 1) << code << "\n" << errorOutput;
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
}

} // namespace
