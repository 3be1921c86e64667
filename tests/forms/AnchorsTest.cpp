// Anchored controls: reference distances taken when the form has loaded at 600 × 600, rectangles
// for any later client size computed from them alone, without clamping.
#include "platform/forms/FormResources.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TImage.h"
#include "support/HeadlessSession.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::HeadlessSession;

namespace {

// A form with one TImage for each anchor combination under test, laid out for a 600 × 600 client
// area. The constructor registers the description and then loads it, so a newly built form already
// has its reference distances.
class TAnchorForm : public TForm {
public:
    explicit TAnchorForm(TComponent* owner)
        : TForm(owner)
    {
        // Registration has to come before the load below. TopLeft carries no Anchors line and is
        // expected to stay put, so it covers the default of left and top.
        RegisterFormDescription("TANCHORFORM", R"(
object AnchorForm: TAnchorForm
  ClientWidth = 600
  ClientHeight = 600
  object Fill: TImage
    Left = 6
    Top = 22
    Width = 587
    Height = 571
    Anchors = [akLeft, akTop, akRight, akBottom]
  end
  object TopLeft: TImage
    Left = 0
    Top = 0
    Width = 38
    Height = 22
  end
  object TopRight: TImage
    Left = 545
    Top = 0
    Width = 55
    Height = 22
    Anchors = [akTop, akRight]
  end
  object BottomLeft: TImage
    Left = 0
    Top = 593
    Width = 6
    Height = 7
    Anchors = [akLeft, akBottom]
  end
  object BottomRight: TImage
    Left = 593
    Top = 593
    Width = 7
    Height = 7
    Anchors = [akRight, akBottom]
  end
  object LeftEdge: TImage
    Left = 0
    Top = 22
    Width = 6
    Height = 571
    Anchors = [akLeft, akTop, akBottom]
  end
  object TopEdge: TImage
    Left = 38
    Top = 0
    Width = 507
    Height = 22
    Anchors = [akLeft, akTop, akRight]
  end
end
)");
        LoadFormDescription("TAnchorForm");
    }

    // The cast is unchecked, so the name must be that of a control in the description above.
    TRect Bounds(std::string_view name) const
    {
        return static_cast<TControl*>(FindComponent(name))->BoundsRect();
    }
};

struct Expected {
    const char* control;
    TRect at600;
    TRect at300;
    TRect at10; // sizes go negative: nothing is clamped
};

// With both sides anchored the size absorbs the change. Fill starts 600 - 6 - 587 = 7 from the
// right edge, so at 300 its width is 300 - 6 - 7 = 287 and at 10 it is -3. With the right side
// alone the position moves: TopRight goes from 545 to 245 and then to -45.
const Expected Layout[] = {
    {"Fill", TRect::FromSize(6, 22, 587, 571), TRect::FromSize(6, 22, 287, 271),
        TRect::FromSize(6, 22, -3, -19)},
    {"TopLeft", TRect::FromSize(0, 0, 38, 22), TRect::FromSize(0, 0, 38, 22), TRect::FromSize(0, 0, 38, 22)},
    {"TopRight", TRect::FromSize(545, 0, 55, 22), TRect::FromSize(245, 0, 55, 22),
        TRect::FromSize(-45, 0, 55, 22)},
    {"BottomLeft", TRect::FromSize(0, 593, 6, 7), TRect::FromSize(0, 293, 6, 7), TRect::FromSize(0, 3, 6, 7)},
    {"BottomRight", TRect::FromSize(593, 593, 7, 7), TRect::FromSize(293, 293, 7, 7),
        TRect::FromSize(3, 3, 7, 7)},
    {"LeftEdge", TRect::FromSize(0, 22, 6, 571), TRect::FromSize(0, 22, 6, 271),
        TRect::FromSize(0, 22, 6, -19)},
    {"TopEdge", TRect::FromSize(38, 0, 507, 22), TRect::FromSize(38, 0, 207, 22),
        TRect::FromSize(38, 0, -83, 22)},
};

// The pointer to member picks the column of the table, so one loop serves all three client sizes.
void ExpectLayout(const TAnchorForm& form, TRect Expected::*size)
{
    for (const Expected& row : Layout) {
        SCOPED_TRACE(row.control);
        const TRect bounds = form.Bounds(row.control);
        const TRect& expected = row.*size;
        EXPECT_EQ(bounds.left, expected.left);
        EXPECT_EQ(bounds.top, expected.top);
        EXPECT_EQ(bounds.Width(), expected.Width());
        EXPECT_EQ(bounds.Height(), expected.Height());
    }
}

} // namespace

TEST(Anchors, RectanglesFollowTheClientSizeFromTheLoadedReference)
{
    HeadlessSession session;
    TAnchorForm form(nullptr);
    ExpectLayout(form, &Expected::at600);

    // Each setter lays the controls out again, so the form passes through 300 × 600 on its way.
    form.SetClientWidth(300);
    form.SetClientHeight(300);
    ExpectLayout(form, &Expected::at300);

    // Growing back must restore the exact starting rectangles, which shows that no error builds up
    // from one change to the next.
    form.SetClientWidth(600);
    form.SetClientHeight(600);
    ExpectLayout(form, &Expected::at600);
}

TEST(Anchors, TwoChangesInARowEqualOneChangeInEitherOrder)
{
    HeadlessSession session;
    TAnchorForm heightFirst(nullptr);
    heightFirst.SetClientHeight(300);
    heightFirst.SetClientWidth(300);
    ExpectLayout(heightFirst, &Expected::at300);

    TAnchorForm widthFirst(nullptr);
    widthFirst.SetClientWidth(300);
    // Half way the horizontal rule is in force and the vertical one not yet.
    EXPECT_EQ(widthFirst.Bounds("Fill"), TRect::FromSize(6, 22, 287, 571));
    widthFirst.SetClientHeight(300);
    ExpectLayout(widthFirst, &Expected::at300);
}

TEST(Anchors, NegativeSizesAreStoredAndPaintNothing)
{
    HeadlessSession session;
    TAnchorForm form(nullptr);
    form.SetClientWidth(10);
    form.SetClientHeight(10);
    ExpectLayout(form, &Expected::at10);

    // Painting the tiny client area with controls of negative size must not write outside it.
    form.SetColor(clWhite);
    // Pixel (9, 9) is the last one of the 10 × 10 client area. BottomRight covers it, at 3 with
    // size 7, but holds no picture, so the form's colour must show.
    TCanvas& canvas = form.Canvas();
    EXPECT_EQ(canvas.Pixel(9, 9), clWhite);

    // If growth started from a width clamped to 0, Fill would come back as 0 + 590 = 590 instead
    // of 587.
    form.SetClientWidth(600);
    form.SetClientHeight(600);
    ExpectLayout(form, &Expected::at600);
}
