// TMainForm1's slide: the entry side and parking, the set-up on the first tick (squaring the
// window and drawing the picture), then a step toward the screen centre on every tick, and at the
// centre the save and the end of the run.
#include "app/MainWindow1.h"

#include "app/HandOver.h"

#include "platform/forms/TScreen.h"
#include "platform/runtime/CaughtException.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/LocalTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Texts.h"
#include "presentation/Composition.h"
#include "presentation/SlideIn.h"

void TMainForm1::ChooseDirection()
{
    Direction = DirectionForMinute(kv::StrToInt(kv::FormatLocalTime("%M")));
}

void TMainForm1::ParkDesigned()
{
    const ParkingPlace place = DesignedParking(Direction, kv::Screen->Width(), kv::Screen->Height());
    SetTop(place.top);
    SetLeft(place.left);
}

void TMainForm1::ParkResized()
{
    const ParkingPlace place
        = ResizedParking(Direction, kv::Screen->Width(), kv::Screen->Height(), Width(), Height());
    SetTop(place.top);
    SetLeft(place.left);
}

void TMainForm1::FitAndCompose()
{
    const int width = Image1->Width();
    const int height = Image1->Height();
    const int side = ClientSideForPicture(width, height);
    // The order of the two setters follows the picture's orientation; the layout takes only the
    // final size into account, so either order gives the same frame.
    if (width > height) {
        SetClientHeight(side);
        SetClientWidth(side);
    } else {
        SetClientWidth(side);
        SetClientHeight(side);
    }
    kv::TCanvas& content = Image2->Canvas();
    if (kv::TGraphic* picture = Image1->Picture().Graphic()) {
        const PictureOffset offset = CentredOffset(Image2->Width(), Image2->Height(), width, height);
        content.Draw(offset.x, offset.y, *picture);
    }
}

void TMainForm1::Timer1Timer(kv::TObject* Sender)
{
    // Nothing to frame (no file, or none that could be read): the first tick after creation ends
    // the run. A tick while a box of the creation handler is open only hides the hidden window.
    if (!PictureTaken) {
        Close();
        return;
    }
    TakeHandedOverPictures();
    // Timer1's tag says whether the set-up has run.
    if (Timer1->Tag() == 0 && !SetUpSlide())
        return;
    const WindowPosition centre
        = CentredPosition(kv::Screen->Width(), kv::Screen->Height(), Width(), Height());
    if (const auto next = NextSlidePosition(Direction, {Left(), Top()}, centre)) {
        // One axis moves; the other setter would only repeat the position.
        if (next->left != Left())
            SetLeft(next->left);
        if (next->top != Top())
            SetTop(next->top);
        return;
    }
    Timer1->SetEnabled(false);
    TakeHandedOverPictures();
    if (SeveralFiles) {
        FinishPictureOfSeveral();
        return;
    }
    StopTakingHandOvers();
    // The run ends after the save whether it worked or not; a failure's box comes first.
    try {
        Button1Click(Sender);
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

bool TMainForm1::SetUpSlide()
{
    try {
        FitAndCompose();
        // What the frame shows must be the picture: a file that ends, or is damaged, inside the
        // drawn part is not framed (what lies below it is never read and does not count).
        if (const kv::TGraphic* picture = Image1->Picture().Graphic(); picture && picture->DataMissing())
            throw kv::Exception(kv::Texts::PictureIncomplete);
    } catch (...) {
        // A picture that cannot be drawn is not tried again: with several pictures the next one
        // follows; alone, the run ends once its error box is answered, with nothing shown or saved.
        Timer1->SetEnabled(false);
        if (SeveralFiles) {
            NoteSkipped(kv::CaughtException(std::current_exception()).Message());
            GoOnWithNextPicture();
            return false;
        }
        StopTakingHandOvers();
        Close();
        throw;
    }
    ParkResized();
    // Shown only now, parked for its size: the first frame the user sees is the window wholly off
    // screen, about to slide in.
    Show();
    Timer1->SetTag(1);
    return true;
}
