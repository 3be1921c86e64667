// The output file's name, the JPEG encoding of the snapshot, and the completion message.
#include "output/Export.h"

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Texts.h"

std::string OutputFileName(std::string_view filePath)
{
    return kv::ExtractFilePath(filePath) + kv::Texts::OutputPrefix
        + kv::ExtractFileName(kv::ChangeFileExt(filePath, ".jpg"));
}

void SaveSnapshotAsJpeg(const kv::TBitmap& snapshot, const std::string& path)
{
    // The bitmap shares the snapshot's pixels (copy on write): no copy is made for the encoder.
    kv::TBitmap bitmap;
    bitmap.Assign(snapshot);
    kv::TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.SetCompressionQuality(OutputJpegQuality);
    jpeg.SaveToFile(path);
}

std::string CompletionMessage(int contentWidth, int contentHeight)
{
    return kv::IntToStr(contentWidth) + " x " + kv::IntToStr(contentHeight) + kv::Texts::CompletionSuffix;
}
