// A picture another program holds open for writing: Windows refuses to share it for reading, so
// the run says it cannot open the file and ends as for any picture it cannot load, with nothing
// saved; the picture itself is left as it was.
#include "support/Folders.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"
#include "support/Utf8Path.h"

#include <gtest/gtest.h>

#include "platform/runtime/Win32Api.h"

#include <string>
#include <vector>

namespace {

using namespace kv::test;

TEST(SourceInUse, APictureOpenForWritingElsewhereIsReportedAndLeftAsItWas)
{
    TempFolder pictures, scratch;
    const std::string source = pictures / "写真.jpg";
    SavePhotoJpeg(source, 800, 600);
    const auto before = ReadBytes(source);

    // As an editor holds a file it is saving: writing, and letting others only read.
    const HANDLE writer = ::CreateFileW(Utf8Path(source).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const ProgramResult result = RunProgram({.arguments = {source}, .answers = "ok,ok"}, scratch.Path());
    ::CloseHandle(writer);

    const auto boxes = result.trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("kind"), "error");
    EXPECT_EQ(boxes[0].Text("text"), "ファイル " + source + " は開けません.");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(ReadBytes(source) == before);
    EXPECT_EQ(FolderNames(pictures.Path()), (std::vector<std::string> {"写真.jpg"}));
}

} // namespace
