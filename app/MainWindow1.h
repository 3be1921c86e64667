// Module MainWindow1: the main window TMainForm1, its components, fields and handlers. Its member
// bodies are split by concern: creation and the dropped file (MainWindow1.cpp), the slide
// (MainWindow1Slide.cpp) and the save (MainWindow1Save.cpp); the rules they apply live in
// presentation/ and output/.
#pragma once

#include "platform/forms/TButton.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TImage.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TTimer.h"
#include "presentation/EntrySide.h"

#include <cstdint>
#include <string>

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
    void TakeDroppedFile();
    void PromptForFile();

    std::string FilePath; // the arguments joined, each followed by one space
    std::string FileExt; // the extension part of FilePath, trailing space included
    std::int32_t Direction = FromLeft;
};

extern TMainForm1* MainForm1;
