// Every picture of the public test material (the bitmap suite with its bad files, the bitmap and
// JPEG corpora, many damaged on purpose) and every fuzzing finding, through the whole program:
// each run ends normally, with or without an error box, and saves a complete JPEG.
#include "support/ProgramRun.h"
#include "support/SavedPicture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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
    fs::path folder; // holds a link to the picture, the output and the run's standard error
    int status = 0;
};

// Starts the program headless on `run.picture`, linked into the run's own folder.
pid_t Start(const PictureRun& run)
{
    fs::create_directories(run.folder);
    const fs::path link = run.folder / ("picture" + run.picture.extension().string());
    fs::create_symlink(run.picture, link);
    return StartProgram({.arguments = {link.string()}}, run.folder);
}

TEST(ExternalPictures, EveryPictureRunsToASavedFile)
{
    std::vector<fs::path> pictures = PicturesOf(
        {TestData / "external/bmpsuite/b", TestData / "external/bmpsuite/g", TestData / "external/bmpsuite/q",
            TestData / "external/bmpsuite/x", TestData / "external/corpus", TestData / "fuzz"});
    ASSERT_GT(pictures.size(), 380u);
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a run takes seconds: the bad files and the findings, and a quarter of
    // the rest (every picture is still decoded in-process by the graphics tests).
    std::vector<fs::path> sample;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string path = pictures[i].string();
        if (i % 4 == 0 || path.find("/bmpsuite/b/") != std::string::npos
            || path.find("/fuzz/") != std::string::npos)
            sample.push_back(pictures[i]);
    }
    pictures = sample;
#endif
    TempFolder scratch;

    // A few runs at a time: most take a tenth of a second, some damaged JPEG files two seconds.
    constexpr std::size_t Parallel = 3;
    std::vector<PictureRun> runs;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        runs.push_back({pictures[i], scratch.Path() / std::to_string(i)});
    std::map<pid_t, PictureRun*> running;
    for (std::size_t next = 0; next < runs.size() || !running.empty();) {
        if (next < runs.size() && running.size() < Parallel) {
            const pid_t child = Start(runs[next]);
            ASSERT_GT(child, 0) << "fork failed";
            running[child] = &runs[next++];
            continue;
        }
        int status = 0;
        const pid_t child = ::waitpid(-1, &status, 0);
        ASSERT_GT(child, 0);
        if (const auto found = running.find(child); found != running.end()) {
            found->second->status = status;
            running.erase(found);
        }
    }

    int withError = 0;
    for (const PictureRun& run : runs) {
        SCOPED_TRACE(fs::relative(run.picture, TestData).string());
        const auto errorBytes = ReadBytes(run.folder / "stderr.txt");
        const std::string errorOutput(errorBytes.begin(), errorBytes.end());
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n"
                                           << errorOutput;
        const int code = WEXITSTATUS(run.status);
        EXPECT_TRUE(code == 0 || code == 1) << code << "\n" << errorOutput;
        EXPECT_EQ(errorOutput.find("Sanitizer"), std::string::npos) << errorOutput;
        EXPECT_EQ(errorOutput.find("runtime error"), std::string::npos) << errorOutput;
        withError += code == 1;
        const JpegMarkers saved = ReadJpegMarkers(ReadBytes(run.folder / "Tessaro(OS9) ～ picture.jpg"));
        EXPECT_TRUE(saved.jfif && saved.endsWithEoi && saved.width > 0) << "no complete output";
    }
    std::printf("%zu pictures run: %zu without an error box, %d with one\n", runs.size(),
        runs.size() - std::size_t(withError), withError);
}

} // namespace
