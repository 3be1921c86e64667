// ReadOnlyFile: regular files only, with the platform's "cannot open" message for anything else
// (a FIFO is refused without waiting for a writer); reads at offsets, short at the end.
#include "platform/runtime/ReadOnlyFile.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kv::ReadOnlyFile;

// Passes only if Open throws kv::Exception with the "cannot open" text for exactly this path.
// Reaching the line after Open counts as a failure.
void ExpectCannotOpen(const std::string& path)
{
    try {
        ReadOnlyFile::Open(path);
        ADD_FAILURE() << "opened " << path;
    } catch (const kv::Exception& error) {
        EXPECT_EQ(error.Message(), kv::FormatText(kv::Texts::FileCannotOpen, {path}));
    }
}

TEST(ReadOnlyFile, ReadsAtOffsetsAsFarAsTheFileGoes)
{
    kv::test::TempFolder folder;
    const std::string path = folder / "ten.bin";
    // The temporary stream is closed at the end of the statement, so all ten bytes are in the file
    // before it is opened for reading.
    std::ofstream(path, std::ios::binary) << "0123456789";

    const ReadOnlyFile file = ReadOnlyFile::Open(path, ReadOnlyFile::Access::Sequential);
    EXPECT_EQ(file.Size(), 10u);
    std::array<std::uint8_t, 4> piece {};
    // Four bytes from offset 3 are those at 3 to 6. The span's size sets how much is asked for.
    EXPECT_EQ(file.ReadAt(3, piece), 4u);
    EXPECT_EQ(std::string(piece.begin(), piece.end()), "3456");
    EXPECT_EQ(file.ReadAt(8, piece), 2u) << "short at the end";
    // Only the two bytes that were read are compared; the rest of the buffer isn't part of the
    // result.
    EXPECT_EQ(std::string(piece.begin(), piece.begin() + 2), "89");
    // At the end of the file or far behind it, a read gives 0 and is no error.
    EXPECT_EQ(file.ReadAt(10, piece), 0u);
    EXPECT_EQ(file.ReadAt(1000, piece), 0u);

    // Moving hands the open file on.
    ReadOnlyFile moved = ReadOnlyFile::Open(path);
    // The target already holds an open file, so this covers assigning over one; the next line
    // covers construction by move.
    moved = ReadOnlyFile::Open(path);
    const ReadOnlyFile taken(std::move(moved));
    EXPECT_EQ(taken.ReadAt(0, std::span(piece).first(1)), 1u);
    EXPECT_EQ(piece[0], '0');
}

TEST(ReadOnlyFile, OpensRegularFilesOnly)
{
    kv::test::TempFolder folder;
    ExpectCannotOpen(folder / "missing.jpg");
    // A folder exists but isn't a regular file, so it gets the same message as a missing one.
    ExpectCannotOpen(kv::test::Utf8Text(folder.Path()));
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "FIFOs and symbolic links to missing files are POSIX's (node makes a FIFO a plain file)";
#else
    const std::string pipe = folder / "pipe.bmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // here.
    ExpectCannotOpen(pipe);
    const std::string link = folder / "gone.jpg";
    // The target is relative to the link's own folder, where no missing.jpg was made, so the link
    // leads nowhere.
    std::filesystem::create_symlink("missing.jpg", link);
    ExpectCannotOpen(link);
#endif
}

} // namespace
