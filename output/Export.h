// What the save writes: the output file's name beside the source, the snapshot encoded as a JPEG
// of quality 80, and the completion message.
#pragma once

#include <string>
#include <string_view>

namespace kv {
class TBitmap;
}

inline constexpr int OutputJpegQuality = 80;

// The source's folder, the prefix, and the source's name with the extension .jpg.
std::string OutputFileName(std::string_view filePath);

// Encodes the snapshot and writes it to path; the platform's exception on failure, and then no
// file is left half-written and an earlier output stays as it was.
void SaveSnapshotAsJpeg(const kv::TBitmap& snapshot, const std::string& path);

// "W x H" of the content area, followed by the completion text.
std::string CompletionMessage(int contentWidth, int contentHeight);
