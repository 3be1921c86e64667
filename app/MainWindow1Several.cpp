// TMainForm1 with several pictures dropped at once. When the joined arguments name no file but
// two or more of the arguments name files or folders of their own, each is framed in turn, in
// the order given: it slides in and is saved exactly as it would be in a run of its own, then the
// next follows. What cannot be framed is skipped with its reason, and one box at the end says
// what was saved and what was not. Closing the window cancels the rest.
#include "app/MainWindow1.h"

#include "app/DroppedFiles.h"
#include "app/HandOver.h"

#include "output/Export.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/forms/TApplication.h"
#include "platform/runtime/CaughtException.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "platform/shell/Shell.h"
#include "presentation/Composition.h"

#include <algorithm>
#include <exception>
#include <functional>

bool TMainForm1::TakeSeveralFiles()
{
    DroppedFiles dropped = DroppedFilesOfCommandLine();
    if (!dropped.several)
        return false;
    SeveralFiles = true;
    PendingFiles.assign(dropped.names.begin(), dropped.names.end());
    TakeNextPicture();
    return true;
}

// Pictures another run handed over join the run's queue; a run of one picture becomes a run of
// several, with one box at the end.
void TMainForm1::TakeHandedOverPictures()
{
    const std::vector<std::string> pictures = ::TakeHandedOverPictures();
    if (pictures.empty())
        return;
    SeveralFiles = true;
    PendingFiles.insert(PendingFiles.end(), pictures.begin(), pictures.end());
}

// Loads the next picture that can be read; the names before it that cannot are noted with their
// reason. When none is left, the run ends with the closing box.
void TMainForm1::TakeNextPicture()
{
    PictureTaken = false;
    for (TakeHandedOverPictures(); !PendingFiles.empty(); TakeHandedOverPictures()) {
        FilePath = PendingFiles.front();
        PendingFiles.pop_front();
        if (const Refusal* refusal = RefusalOfDroppedFile()) {
            NoteSkipped(refusal->reason);
            continue;
        }
        if (const PictureOutcome* earlier = EarlierOutcomeWithOutput(OutputFileName(FilePath))) {
            NoteSkipped(kv::FormatText(kv::Texts::SkippedSameOutput,
                {kv::ExtractFileName(earlier->output), kv::ExtractFileName(earlier->source)}));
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

// A run never replaces what it saved itself: the names may differ (case, a relative path) and
// still be one file.
const PictureOutcome* TMainForm1::EarlierOutcomeWithOutput(const std::string& output) const
{
    for (const PictureOutcome& outcome : Outcomes)
        if (outcome.Saved() && kv::IsSameFile(outcome.output, output))
            return &outcome;
    return nullptr;
}

// The user closed the window while a picture slid in: this one and the rest are not saved, and
// the closing box says so.
void TMainForm1::FormCloseQuery(kv::TObject*, bool& CanClose)
{
    if (!SeveralFiles || !PictureTaken)
        return;
    CanClose = false;
    Timer1->SetEnabled(false);
    Hide();
    NoteSkipped(kv::Texts::SkippedWindowClosed);
    for (const std::string& name : PendingFiles)
        Outcomes.push_back(
            {.source = name.substr(0, name.size() - 1), .reason = kv::Texts::SkippedWindowClosed});
    PendingFiles.clear();
    EndSeveralFiles();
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
// exit status says so too. The run ends once it is answered, also when nothing could be framed
// and the creation handler is still running (the form is not yet the main form, so closing it
// alone would only hide it).
void TMainForm1::EndSeveralFiles()
{
    StopTakingHandOvers();
    PictureTaken = false;
    Timer1->SetEnabled(false);
    Close();
    kv::Application->Terminate();
    const std::string summary = SeveralPicturesSummary(Outcomes);
    const bool allSaved = std::all_of(Outcomes.begin(), Outcomes.end(), std::mem_fn(&PictureOutcome::Saved));
    if (!allSaved)
        throw kv::Exception(summary);
    kv::MessageBeep(0);
    kv::ShowMessage(summary);
}
