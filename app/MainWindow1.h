// Module MainWindow1: the main window TMainForm1, its components, fields and handlers. Its member
// bodies are split by concern: creation and the dropped file (MainWindow1.cpp), the slide
// (MainWindow1Slide.cpp), the save (MainWindow1Save.cpp) and several pictures dropped at once
// (MainWindow1Several.cpp); the rules they apply live in presentation/ and output/.
#pragma once

#include "output/SeveralPictures.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TImage.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TTimer.h"
#include "presentation/EntrySide.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class TMainForm1 : public kv::TForm {
public:
    // Published components, in declaration order; the form description creates them.
    kv::TPanel* Panel1 = nullptr;
    kv::TImage* Image1 = nullptr;
    kv::TTimer* Timer1 = nullptr;
    kv::TImage* Image2 = nullptr;
    kv::TButton* Button1 = nullptr;
    kv::TImage* Image4 = nullptr;
    kv::TImage* Image5 = nullptr;
    kv::TImage* Image6 = nullptr;
    kv::TImage* Image7 = nullptr;
    kv::TImage* Image8 = nullptr;
    kv::TImage* Image9 = nullptr;
    kv::TImage* Image10 = nullptr;
    kv::TImage* Image11 = nullptr;
    kv::TLabel* Label1 = nullptr;
    void Button1Click(kv::TObject* Sender);
    void FormCreate(kv::TObject* Sender);
    void Timer1Timer(kv::TObject* Sender);

    explicit TMainForm1(kv::TComponent* Owner);
    ~TMainForm1() override;

    // The entry side from the local minute, and the off-screen parking for it.
    void ChooseDirection();
    void ParkDesigned();
    void ParkResized();
    // Squares the window to the picture and draws the picture centred into the content area.
    void FitAndCompose();

private:
    // Why a dropped name cannot be framed, as the error box says it and as the closing box of
    // several pictures lists it.
    struct Refusal {
        const char* boxText; // takes the name
        const char* reason;
    };

    void PromptForFile();
    // Why FilePath cannot be framed before anything is read from it, or null; sets FileExt.
    const Refusal* RefusalOfDroppedFile();
    // Loads FilePath into Image1 and shows its name as the title; raises when it cannot be read.
    void LoadPicture();
    // The first tick: fit and compose, park for the new size and show the window there. False
    // when the picture cannot be drawn and the tick has nothing more to do.
    bool SetUpSlide();
    // The snapshot of the client area, written as a JPEG beside the source.
    void SaveFramedWindow();

    // Several pictures (MainWindow1Several.cpp).
    bool TakeSeveralFiles();
    void TakeHandedOverPictures();
    void TakeNextPicture();
    void NoteSkipped(std::string reason);
    const PictureOutcome* EarlierOutcomeWithOutput(const std::string& output) const;
    void FormCloseQuery(kv::TObject* Sender, bool& CanClose);
    void FinishPictureOfSeveral();
    void GoOnWithNextPicture();
    void ReturnToDesign();
    void EndSeveralFiles();

    std::string FilePath; // the arguments joined, each followed by one space
    std::string FileExt; // the extension part of FilePath, trailing space included
    std::int32_t Direction = FromLeft;
    bool PictureTaken = false; // a picture is loaded and waits for its slide
    bool SeveralFiles = false; // the arguments are several pictures, framed in turn
    std::deque<std::string> PendingFiles; // each followed by one space, as FilePath
    std::vector<PictureOutcome> Outcomes;
};

extern TMainForm1* MainForm1;
