// The tick handler: set-up on the first tick, then 32-pixel steps toward the screen centre, and
// at the centre the save and the end of the run.
#include "app/MainWindow1.h"
#include "platform/forms/TScreen.h"
#include "platform/runtime/CommandLine.h"

namespace {
constexpr int StepPixels = 32;
}

void TMainForm1::Timer1Timer(kv::TObject* Sender)
{
    // Without a file there is nothing to show: the first tick after the window is shown ends the run.
    if (kv::ParamCount() == 0) {
        Close();
        return;
    }
    // Timer1's tag says whether the set-up has run; a failing set-up leaves it 0 and runs again.
    if (Timer1->Tag() == 0) {
        FitAndCompose();
        ParkResized();
        Timer1->SetTag(1);
    }
    const int centreX = (kv::Screen->Width() - Width()) / 2;
    const int centreY = (kv::Screen->Height() - Height()) / 2;
    bool moving = false;
    if (Direction == FromLeft && Left() < centreX) {
        SetLeft(Left() + StepPixels);
        moving = true;
    } else if (Direction == FromRight && Left() > centreX) {
        SetLeft(Left() - StepPixels);
        moving = true;
    } else if (Direction == FromTop && Top() < centreY) {
        SetTop(Top() + StepPixels);
        moving = true;
    } else if (Direction == FromBottom && Top() > centreY) {
        SetTop(Top() - StepPixels);
        moving = true;
    }
    if (moving)
        return;
    Timer1->SetEnabled(false);
    Button1Click(Sender);
    Close();
}
