// TMainForm1 with several pictures dropped at once. When the joined arguments name no file but
// two or more of the arguments are files of their own, each is framed in turn, in the order
// given: it slides in and is saved exactly as it would be in a run of its own, then the next
// follows. What cannot be framed is skipped with its reason, and one box at the end says what
// was saved and what was not.
#include "app/MainWindow1.h"

#include "output/Export.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/runtime/CaughtException.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/FileNames.h"
#include "platform/shell/Shell.h"
#include "presentation/Composition.h"

#include <algorithm>
#include <exception>
#include <functional>

bool TMainForm1::TakeSeveralFiles()
{
    // A joined name that exists is one path whose spaces split it into several arguments.
    if (kv::ParamCount() < 2 || kv::FileExists(FilePath))
        return false;
    std::deque<std::string> names;
    int files = 0;
    for (int i = 1; i <= kv::ParamCount(); ++i) {
        names.push_back(kv::ParamStr(i) + " ");
        if (kv::FileExists(names.back()))
            ++files;
    }
    if (files < 2)
        return false;
    SeveralFiles = true;
    PendingFiles = std::move(names);
    TakeNextPicture();
    return true;
}

// Loads the next picture that can be read; the names before it that cannot are noted with their
// reason. When none is left, the run ends with the closing box.
void TMainForm1::TakeNextPicture()
{
    PictureTaken = false;
    while (!PendingFiles.empty()) {
        FilePath = PendingFiles.front();
        PendingFiles.pop_front();
        if (const Refusal* refusal = RefusalOfDroppedFile()) {
            NoteSkipped(refusal->reason);
            continue;
        }
        try {
            LoadPicture();
            PictureTaken = true;
            return;
        } catch (...) {
            NoteSkipped(kv::CaughtException(std::current_exception()).Message());
        }
    }
    EndSeveralFiles();
}

void TMainForm1::NoteSkipped(std::string reason)
{
    Outcomes.push_back({.source = FilePath.substr(0, FilePath.size() - 1), .reason = std::move(reason)});
}

// The slide of one picture has reached the centre: save it and go on.
void TMainForm1::FinishPictureOfSeveral()
{
    try {
        SaveFramedWindow();
        Outcomes.push_back({.source = FilePath.substr(0, FilePath.size() - 1),
            .output = OutputFileName(FilePath),
            .contentWidth = Image2->Width(),
            .contentHeight = Image2->Height()});
    } catch (...) {
        NoteSkipped(kv::CaughtException(std::current_exception()).Message());
    }
    GoOnWithNextPicture();
}

void TMainForm1::GoOnWithNextPicture()
{
    Hide();
    ReturnToDesign();
    TakeNextPicture();
    if (PictureTaken)
        Timer1->SetEnabled(true);
}

// Puts back what a picture's turn changed, as the form description made it, so that the next
// picture is framed exactly as in a run of its own.
void TMainForm1::ReturnToDesign()
{
    Timer1->SetTag(0);
    Image1->Picture().SetGraphic(nullptr);
    Image1->SetAutoSize(true);
    Image1->SetWidth(DesignedClientSide);
    Image1->SetHeight(DesignedClientSide);
    Image2->Picture().SetGraphic(nullptr);
    SetClientWidth(DesignedClientSide);
    SetClientHeight(DesignedClientSide);
}

// The one box at the end. When something was not saved it is an error box, so that the run's
// exit status says so too.
void TMainForm1::EndSeveralFiles()
{
    PictureTaken = false;
    Timer1->SetEnabled(false);
    Close();
    const std::string summary = SeveralPicturesSummary(Outcomes);
    const bool allSaved = std::all_of(Outcomes.begin(), Outcomes.end(), std::mem_fn(&PictureOutcome::Saved));
    if (!allSaved)
        throw kv::Exception(summary);
    kv::MessageBeep(0);
    kv::ShowMessage(summary);
}
