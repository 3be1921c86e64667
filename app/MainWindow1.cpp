// TMainForm1's construction and its creation handler: the dropped file, or the prompt when there
// is none.
#include "app/MainWindow1.h"

#include "app/HandOver.h"
#include "app/InfoPage.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/graphics/PictureFormats.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Texts.h"
#include "platform/shell/Shell.h"

// Builds the main window and decides from the command line what the run will do. The constructor
// connects the members to the form description and parks the window; FormCreate then prompts,
// hands over to the handling of several pictures, or checks and loads a single one. The outcome
// passes to the timer handler through PictureTaken: false closes the window, true starts the
// slide.
TMainForm1* MainForm1 = nullptr;

TMainForm1::TMainForm1(kv::TComponent* Owner)
    : kv::TForm(Owner)
{
    PublishField("Panel1", Panel1);
    PublishField("Image1", Image1);
    PublishField("Timer1", Timer1);
    PublishField("Image2", Image2);
    PublishField("Button1", Button1);
    PublishField("Image4", Image4);
    PublishField("Image5", Image5);
    PublishField("Image6", Image6);
    PublishField("Image7", Image7);
    PublishField("Image8", Image8);
    PublishField("Image9", Image9);
    PublishField("Image10", Image10);
    PublishField("Image11", Image11);
    PublishField("Label1", Label1);
    PublishMethod("Button1Click", [this](kv::TObject* sender) { Button1Click(sender); });
    PublishMethod("FormCreate", [this](kv::TObject* sender) { FormCreate(sender); });
    PublishMethod("Timer1Timer", [this](kv::TObject* sender) { Timer1Timer(sender); });
    LoadFormDescription("TMainForm1");
    OnCloseQuery = [this](kv::TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };

    FilePath = "";
    FileExt = "";
    ChooseDirection();
    ParkDesigned();
}

TMainForm1::~TMainForm1() = default;

void TMainForm1::FormCreate(kv::TObject*)
{
    if (kv::ParamCount() == 0) {
        PromptForFile();
        return;
    }
    for (int i = 1; i <= kv::ParamCount(); ++i) {
        FilePath += kv::ParamStr(i);
        FilePath += " ";
    }
    if (TakeSeveralFiles())
        return;
    // A name that is no picture, or a picture that cannot be read, ends the run after its error
    // box: nothing is framed and nothing saved.
    // Its box is the run's last: runs started meanwhile go on alone.
    if (const Refusal* refusal = RefusalOfDroppedFile()) {
        StopTakingHandOvers();
        throw kv::Exception(kv::FormatText(refusal->boxText, {FilePath.substr(0, FilePath.size() - 1)}));
    }
    try {
        LoadPicture();
    } catch (...) {
        StopTakingHandOvers();
        throw;
    }
    PictureTaken = true;
}

const TMainForm1::Refusal* TMainForm1::RefusalOfDroppedFile()
{
    // The box texts name the formats: filled in once, the name's place left for the caller.
    static const std::string folderText
        = kv::FormatText(kv::Texts::DroppedFolder, {"%s", kv::PictureFormatNames()});
    static const std::string notAPictureText
        = kv::FormatText(kv::Texts::DroppedFileNotAPicture, {"%s", kv::PictureFormatsWithExtensions()});
    static constexpr Refusal notFound {kv::Texts::DroppedFileNotFound, kv::Texts::SkippedNotFound};
    static const Refusal folder {folderText.c_str(), kv::Texts::SkippedFolder};
    static const Refusal notAPicture {notAPictureText.c_str(), kv::Texts::SkippedNotAPicture};
    if (!kv::FileExists(FilePath))
        return kv::DirectoryExists(FilePath) ? &folder : &notFound;
    FileExt = kv::ExtractFileExt(FilePath);
    // The name must be one a format accepts, and the content a picture of a format Kelvane reads.
    return kv::PictureFormatOfFile(FilePath.substr(0, FilePath.size() - 1)) ? nullptr : &notAPicture;
}

void TMainForm1::LoadPicture()
{
    Image1->Picture().LoadFromFile(FilePath.substr(0, FilePath.size() - 1));
    // An empty file holds no picture to frame: saving an empty frame over a good one would lose it.
    if (const kv::TGraphic* picture = Image1->Picture().Graphic(); !picture || picture->Empty()) {
        Image1->Picture().SetGraphic(nullptr);
        throw kv::Exception(kv::Texts::PictureIncomplete);
    }
    Label1->SetCaption(kv::ExtractFileName(FilePath));
}

// Started without a file: says how the program is meant to be used and offers the information page.
void TMainForm1::PromptForFile()
{
    kv::MessageBeep(kv::MB_OK);
    kv::ShowMessage(kv::Texts::DropPrompt);
    if (kv::MessageDlg(kv::Texts::InfoQuestion, kv::TMsgDlgType::mtConfirmation,
            {kv::TMsgDlgBtn::mbYes, kv::TMsgDlgBtn::mbNo}, 0)
        == kv::mrYes) {
        // A program started as /opt/kelvane.exe gives "kelvane", which completes the address.
        const std::string baseName = kv::ExtractFileName(kv::ChangeFileExt(kv::ParamStr(0), ""));
        kv::ShellExecute(Handle(), "OPEN", InfoPageBaseAddress() + baseName, "", "", kv::SW_SHOW);
    }
}
