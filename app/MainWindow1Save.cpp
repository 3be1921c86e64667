// TMainForm1's save: a snapshot of the client area through Image1, written as a JPEG beside the
// source, then a beep and the completion message with the content area's size.
#include "app/MainWindow1.h"

#include "output/Export.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/graphics/TBitmap.h"
#include "platform/shell/Shell.h"

void TMainForm1::Button1Click(kv::TObject*)
{
    SaveFramedWindow();
    kv::MessageBeep(0);
    kv::ShowMessage(CompletionMessage(Image2->Width(), Image2->Height()));
}

void TMainForm1::SaveFramedWindow()
{
    // Only a holder without a graphic gives a fresh bitmap of its own size for the snapshot.
    Image1->Picture().SetGraphic(nullptr);
    Image1->SetAutoSize(false);
    Image1->SetWidth(ClientWidth());
    Image1->SetHeight(ClientHeight());
    const kv::TRect clientRect {0, 0, ClientWidth(), ClientHeight()};
    Image1->Canvas().CopyRect(clientRect, Canvas(), clientRect);

    SaveSnapshotAsJpeg(*Image1->Picture().Bitmap(), OutputFileName(FilePath));
}
