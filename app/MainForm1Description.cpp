// The form description TMAINFORM1: the main window's properties and its components in creation
// (and paint) order. Frame pictures name the bitmap resources of the frame artwork.
#include "frame/FrameResources.h"
#include "platform/forms/FormResources.h"

namespace {

// Lays out a 600 by 600 client area as a picture surrounded by frame pieces, and registers that
// layout during static initialization. The pieces tile without gaps: across the title row 38 + 507
// + 55 = 600, across the middle 6 + 587 + 7 = 600, and down 22 + 571 + 7 = 600. Anchors and
// Stretch let the edges follow when the window is resized to a picture. Image1 sits in the
// invisible Panel1 and holds the loaded picture, while Image2 shows it. Object and handler names
// must match those the TMainForm1 constructor publishes.
constexpr const char* MainForm1Description = R"(
object MainForm1: TMainForm1
  Left = 164
  Top = 9
  BorderStyle = bsToolWindow
  Caption = 'Kelvane！'
  ClientHeight = 600
  ClientWidth = 600
  Color = clWhite
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  FormStyle = fsStayOnTop
  HorzScrollBar.Visible = False
  OldCreateOrder = False
  VertScrollBar.Visible = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 12
  object Image2: TImage
    Left = 6
    Top = 22
    Width = 587
    Height = 571
    Anchors = [akLeft, akTop, akRight, akBottom]
  end
  object Image4: TImage
    Left = 0
    Top = 0
    Width = 38
    Height = 22
    Picture.Bitmap = FRAME_TITLE_LEFT
  end
  object Image5: TImage
    Left = 545
    Top = 0
    Width = 55
    Height = 22
    Anchors = [akTop, akRight]
    Picture.Bitmap = FRAME_TITLE_RIGHT
  end
  object Image6: TImage
    Left = 0
    Top = 593
    Width = 6
    Height = 7
    Anchors = [akLeft, akBottom]
    AutoSize = True
    Picture.Bitmap = FRAME_BOTTOM_LEFT
  end
  object Image7: TImage
    Left = 593
    Top = 593
    Width = 7
    Height = 7
    Anchors = [akRight, akBottom]
    Picture.Bitmap = FRAME_BOTTOM_RIGHT
    Stretch = True
  end
  object Image8: TImage
    Left = 0
    Top = 22
    Width = 6
    Height = 571
    Anchors = [akLeft, akTop, akBottom]
    Picture.Bitmap = FRAME_LEFT_BORDER
    Stretch = True
  end
  object Image9: TImage
    Left = 38
    Top = 0
    Width = 507
    Height = 22
    Anchors = [akLeft, akTop, akRight]
    Picture.Bitmap = FRAME_TITLE_MIDDLE
    Stretch = True
  end
  object Image10: TImage
    Left = 6
    Top = 593
    Width = 587
    Height = 7
    Anchors = [akLeft, akRight, akBottom]
    Picture.Bitmap = FRAME_BOTTOM_BORDER
    Stretch = True
  end
  object Image11: TImage
    Left = 593
    Top = 22
    Width = 7
    Height = 571
    Anchors = [akTop, akRight, akBottom]
    Picture.Bitmap = FRAME_RIGHT_BORDER
    Stretch = True
  end
  object Label1: TLabel
    Left = 44
    Top = 5
    Width = 496
    Height = 12
    Alignment = taCenter
    Anchors = [akLeft, akTop, akRight]
    AutoSize = False
    Caption = 'Caption'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -12
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Panel1: TPanel
    Left = 524
    Top = 36
    Width = 600
    Height = 600
    Color = clWhite
    TabOrder = 0
    Visible = False
    object Image1: TImage
      Left = 0
      Top = 0
      Width = 600
      Height = 600
      AutoSize = True
      Stretch = True
    end
  end
  object Button1: TButton
    Left = 264
    Top = 290
    Width = 74
    Height = 20
    Anchors = []
    Caption = '保存'
    TabOrder = 1
    Visible = False
    OnClick = Button1Click
  end
  object Timer1: TTimer
    Interval = 20
    OnTimer = Timer1Timer
  end
end
)";

// The program's resources are in place before the entry point runs.
const bool registered = [] {
    // The constructor asks for this description as TMainForm1, so the two names must stay equal
    // apart from case. Everything in this file has internal linkage, so if it were moved into a
    // static library the linker could leave it out, and this registration with it.
    kv::RegisterFormDescription("TMAINFORM1", MainForm1Description);
    // The FRAME_ names in the description refer to bitmap resources, so they have to be registered
    // before the form is built from it. A new frame piece needs both its object above and its
    // bitmap here.
    RegisterFrameBitmaps();
    return true;
}();

} // namespace
