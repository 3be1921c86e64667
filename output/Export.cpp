// The save operation: a snapshot of the client area, encoded as a JPEG of quality 80 next to the
// source, then a beep and the completion message with the content area's size.
#include "output/Export.h"

#include "app/MainWindow1.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Texts.h"
#include "platform/shell/Shell.h"

#include <memory>

std::string OutputFileName(std::string_view filePath)
{
    return kv::ExtractFilePath(filePath) + kv::Texts::OutputPrefix
        + kv::ExtractFileName(kv::ChangeFileExt(filePath, ".jpg"));
}

void TMainForm1::Button1Click(kv::TObject*)
{
    auto jpeg = std::make_unique<kv::TJPEGImage>();
    auto bitmap = std::make_unique<kv::TBitmap>();

    // Only a holder without a graphic gives a fresh bitmap of its own size for the snapshot.
    Image1->Picture().SetGraphic(nullptr);
    Image1->SetAutoSize(false);
    Image1->SetWidth(ClientWidth());
    Image1->SetHeight(ClientHeight());
    const kv::TRect clientRect {0, 0, ClientWidth(), ClientHeight()};
    Image1->Canvas().CopyRect(clientRect, Canvas(), clientRect);

    bitmap->Assign(*Image1->Picture().Bitmap());
    jpeg->Assign(*bitmap);
    jpeg->SetCompressionQuality(80);
    jpeg->SaveToFile(OutputFileName(FilePath));
    jpeg.reset();
    bitmap.reset();

    kv::MessageBeep(0);
    kv::ShowMessage(
        kv::IntToStr(Image2->Width()) + " x " + kv::IntToStr(Image2->Height()) + kv::Texts::CompletionSuffix);
}
