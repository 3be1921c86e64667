// An earlier output that another program holds open while the run saves over it, as a picture
// viewer, a virus scanner or a cloud client does: a short hold delays the save and the new file
// replaces the old; a hold that lasts is reported with its reason, and the earlier output, the
// source and the folder are left as they were.
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include "support/Folders.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"
#include "support/Utf8Path.h"

#include <gtest/gtest.h>

#include "platform/runtime/Win32Api.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kv::test;

const std::string OutputName = "Tessaro(OS9) ～ 写真.jpg";

class HeldOutputTest : public testing::Test {
protected:
    void SetUp() override
    {
        SavePhotoJpeg(source, 800, 600);
        sourceBytes = ReadBytes(source);
        WriteBytes(Utf8Path(output), earlierBytes);
    }

    // Opens the earlier output as a viewer does: reading, and letting others read it but neither
    // write, rename nor delete it.
    HANDLE HoldOutput() const
    {
        return ::CreateFileW(Utf8Path(output).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    TempFolder pictures, scratch;
    const std::string source = pictures / "写真.jpg";
    const std::string output = pictures / OutputName;
    const std::vector<std::uint8_t> earlierBytes {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    std::vector<std::uint8_t> sourceBytes;
};

TEST_F(HeldOutputTest, AHoldReleasedAfterAMomentDelaysTheSaveAndTheNewFileReplacesTheOld)
{
    const HANDLE viewer = HoldOutput();
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    ChildProcess child = StartProgram({.arguments = {source}, .answers = "ok"}, scratch.Path());
    ASSERT_TRUE(child.Started()) << child.Ending();

    // The program's temporary file shows that its save has begun; the hold ends 300 ms later.
    const auto startedSaving = [&] {
        for (const std::string& name : FolderNames(pictures.Path()))
            if (name.ends_with(".tmp"))
                return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!startedSaving() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(startedSaving()) << "the save never began";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::CloseHandle(viewer);
    const ProgramResult result = FinishProgram(child, scratch.Path());

    EXPECT_EQ(result.exitStatus, 0);
    const auto boxes = result.trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("kind"), "message");
    const auto saved = DecodeJpegFile(output);
    EXPECT_EQ(saved->Width(), 600);
    EXPECT_EQ(saved->Height(), 600);
    EXPECT_TRUE(ReadBytes(source) == sourceBytes);
    EXPECT_EQ(FolderNames(pictures.Path()), (std::vector<std::string> {OutputName, "写真.jpg"}));
}

TEST_F(HeldOutputTest, AHoldThatLastsIsReportedWithItsReasonAndNothingChanges)
{
    const HANDLE viewer = HoldOutput();
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    const ProgramResult result = RunProgram({.arguments = {source}, .answers = "ok,ok"}, scratch.Path());
    ::CloseHandle(viewer);

    EXPECT_EQ(result.exitStatus, 1);
    const auto boxes = result.trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("kind"), "error");
    EXPECT_EQ(boxes[0].Text("text"),
        kv::FormatText(kv::Texts::FileCannotCreateBecause, {output, kv::Texts::ReasonFileInUse}));
    EXPECT_TRUE(ReadBytes(output) == earlierBytes) << "the earlier output changed";
    EXPECT_TRUE(ReadBytes(source) == sourceBytes) << "the source changed";
    EXPECT_EQ(FolderNames(pictures.Path()), (std::vector<std::string> {OutputName, "写真.jpg"}))
        << "a temporary file was left";
}

} // namespace
