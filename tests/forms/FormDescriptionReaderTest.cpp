// The form-description reader: components created in description order with their properties,
// parents, fields and handlers; a missing description and faulty ones.
#include "platform/forms/FormResources.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TImage.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TTimer.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "support/HeadlessSession.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::HeadlessSession;

namespace {

// Covers the value forms the reader has to handle: negative numbers, names, sets including an
// empty one, quoted text with a doubled apostrophe, a control nested in a panel, and a timer,
// which has no place on the form. The expectations in the first test repeat these values, so a
// change here needs the same change there.
constexpr const char* ReaderFormDescription = R"(
object ReaderForm: TReaderForm
  Left = -40
  Top = 12
  BorderStyle = bsToolWindow
  Caption = 'Kelvane！'
  ClientHeight = 120
  ClientWidth = 160
  Color = clWhite
  FormStyle = fsStayOnTop
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  OnCreate = FormCreate
  object Content: TImage
    Left = 6
    Top = 22
    Width = 147
    Height = 91
    Anchors = [akLeft, akTop, akRight, akBottom]
    Stretch = True
  end
  object Title: TLabel
    Left = 38
    Top = 5
    Width = 80
    Height = 12
    Caption = 'It''s ＆'
    Alignment = taCenter
    Tag = 7
  end
  object Holder: TPanel
    Left = 524
    Top = 36
    Width = 60
    Height = 50
    Visible = False
    object Held: TImage
      Left = 1
      Top = 2
      Width = 30
      Height = 40
      AutoSize = True
    end
  end
  object Save: TButton
    Left = 50
    Top = 60
    Width = 74
    Height = 20
    Anchors = []
    Caption = '保存'
    Visible = False
    OnClick = SaveClick
  end
  object Ticker: TTimer
    Interval = 20
    OnTimer = TickerTimer
  end
end
)";

// The published names have to match the object and handler names in the description, since the
// reader connects the two by name. The fields start as null and are filled while the constructor
// loads the description.
class TReaderForm : public TForm {
public:
    TImage* Content = nullptr;
    TLabel* Title = nullptr;
    TPanel* Holder = nullptr;
    TImage* Held = nullptr;
    TButton* Save = nullptr;
    TTimer* Ticker = nullptr;
    // Each handler appends its own name, so one list shows both which handlers ran and in what
    // order.
    std::vector<std::string> calls;

    // The class name is a parameter so that LoadError can load the faulty descriptions through
    // this same form.
    TReaderForm(TComponent* owner, std::string_view className = "TReaderForm")
        : TForm(owner)
    {
        PublishField("Content", Content);
        PublishField("Title", Title);
        PublishField("Holder", Holder);
        PublishField("Held", Held);
        PublishField("Save", Save);
        PublishField("Ticker", Ticker);
        // The three handlers capture `this`, so they may be called only while the form exists.
        PublishMethod("FormCreate", [this](TObject*) { calls.push_back("FormCreate"); });
        PublishMethod("SaveClick", [this](TObject*) { calls.push_back("SaveClick"); });
        PublishMethod("TickerTimer", [this](TObject*) { calls.push_back("TickerTimer"); });
        // Has to come last: the description refers to the fields and handlers by name, and a
        // handler that is not published by then is an error, as the TBADHANDLER case shows.
        LoadFormDescription(className);
    }
};

// Loads a name that no test here registers, so its constructor ends in an exception.
class TMissingForm : public TForm {
public:
    explicit TMissingForm(TComponent* owner)
        : TForm(owner)
    {
        LoadFormDescription("TMissingForm");
    }
};

// The message of what loading that description raises; empty when it loads.
std::string LoadError(std::string_view className)
{
    try {
        // Constructing the form is the whole test action, as the constructor loads the
        // description; a form that does load is destroyed at the end of the try block.
        TReaderForm form(nullptr, className);
    } catch (const Exception& error) {
        return error.Message();
    }
    // An empty message cannot pass for an error, because each expected start in the table below
    // has at least one character.
    return "";
}

} // namespace

TEST(FormDescriptionReader, CreatesComponentsInOrderWithTheirProperties)
{
    // Registered in capitals, while the form asks for "TReaderForm"; the test depends on the two
    // spellings meeting.
    RegisterFormDescription("TREADERFORM", ReaderFormDescription);
    HeadlessSession session;
    TReaderForm form(nullptr);

    EXPECT_EQ(form.Name(), "ReaderForm");
    EXPECT_EQ(form.Left(), -40);
    EXPECT_EQ(form.Top(), 12);
    EXPECT_EQ(form.ClientWidth(), 160);
    EXPECT_EQ(form.ClientHeight(), 120);
    EXPECT_EQ(form.Caption(), "Kelvane！");
    EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsToolWindow);
    EXPECT_EQ(form.FormStyle(), TFormStyle::fsStayOnTop);
    EXPECT_EQ(form.Color(), clWhite);
    EXPECT_EQ(form.Font().name, "ＭＳ Ｐゴシック");
    // The description says nothing about the form's visibility and the form stays hidden, whereas
    // controls without a Visible line are expected to be visible below.
    EXPECT_FALSE(form.Visible());

    std::vector<std::string> order;
    for (int i = 0; i < form.ComponentCount(); ++i)
        order.push_back(form.Components(i)->Name());
    // The form's component list is flat: Held stands right after the panel it is nested in and
    // before Save. Ticker is listed here but missing from Controls() below, because a timer is not
    // a control.
    EXPECT_EQ(order, (std::vector<std::string> {"Content", "Title", "Holder", "Held", "Save", "Ticker"}));
    EXPECT_EQ(form.Controls(), (std::vector<TControl*> {form.Content, form.Title, form.Holder, form.Save}))
        << "the panel's image sits in the panel, not on the form";
    // Stops the test here if the field was not filled, since the next line goes through the
    // pointer.
    ASSERT_NE(form.Held, nullptr);
    EXPECT_EQ(form.Held->Parent(), form.Holder);
    EXPECT_EQ(form.Holder->Controls(), (std::vector<TControl*> {form.Held}));

    // Title has no Anchors line and gets left and top, while Save's explicit empty set must stay
    // empty and not fall back to that default.
    const struct {
        TControl* control;
        TRect bounds;
        TAnchors anchors;
        bool visible;
    } controls[] = {
        {form.Content, TRect::FromSize(6, 22, 147, 91),
            {TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight, TAnchorKind::akBottom}, true},
        {form.Title, TRect::FromSize(38, 5, 80, 12), {TAnchorKind::akLeft, TAnchorKind::akTop}, true},
        {form.Holder, TRect::FromSize(524, 36, 60, 50), {TAnchorKind::akLeft, TAnchorKind::akTop}, false},
        {form.Held, TRect::FromSize(1, 2, 30, 40), {TAnchorKind::akLeft, TAnchorKind::akTop}, true},
        {form.Save, TRect::FromSize(50, 60, 74, 20), {}, false},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control->Name());
        EXPECT_EQ(c.control->BoundsRect(), c.bounds);
        EXPECT_EQ(c.control->Anchors(), c.anchors);
        EXPECT_EQ(c.control->Visible(), c.visible);
    }
    EXPECT_TRUE(form.Content->Stretch());
    EXPECT_TRUE(form.Held->AutoSize());
    // The doubled apostrophe inside the quoted text stands for a single one.
    EXPECT_EQ(form.Title->Caption(), "It's ＆");
    EXPECT_EQ(form.Title->Alignment(), TAlignment::taCenter);
    EXPECT_EQ(form.Title->Tag(), 7);
    EXPECT_EQ(form.Save->Caption(), "保存");

    // Handlers are bound by name; the timer runs from the moment its handler is bound.
    EXPECT_EQ(form.Ticker->Interval(), 20u);
    EXPECT_TRUE(form.Ticker->Running());
    // Runs the handler at once, even though the button is hidden, so "SaveClick" is the first
    // entry.
    form.Save->Click();
    // Loading only binds OnCreate. The form was constructed directly, so the test fires the event
    // itself, and "FormCreate" comes second.
    form.DoCreate();
    // The third entry can only come from the timer, which needs the message loop to run.
    Application->ProcessMessagesUntil([&] { return form.calls.size() >= 3; });
    EXPECT_EQ(form.calls, (std::vector<std::string> {"SaveClick", "FormCreate", "TickerTimer"}));
    // The first tick falls one 20 ms interval after the start, so loading and the two direct calls
    // took no virtual time.
    EXPECT_EQ(Application->NowMs(), 20);
}

TEST(FormDescriptionReader, MissingDescriptionFailsCreationAndLeavesNoForm)
{
    HeadlessSession session;
    // Starts as null and must still be null after the failed creation, so the caller never holds a
    // pointer to a half-built form.
    TMissingForm* form = nullptr;
    try {
        Application->CreateForm(form);
        // Reached only when no exception was raised; without it the test would pass that case
        // silently.
        ADD_FAILURE() << "CreateForm returned";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "TMissingForm リソースが見つかりません");
        // The line above pins the exact wording; this one checks that it is the shared text with
        // the class name filled in.
        EXPECT_EQ(error.Message(), FormatText(Texts::ResourceNotFound, {"TMissingForm"}));
    }
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(FormDescriptionReader, FaultyDescriptionNamesTheComponentAndProperty)
{
    // The expected starts name the component and then the property, or the unknown class where
    // there is no property. The handler case fixes only "Ticker.", and the search for the common
    // middle part in the loop covers the rest of its message.
    const struct {
        const char* fault;
        const char* name;
        const char* description;
        const char* messageStart;
    } cases[] = {
        {"unknown property", "TBADPROPERTY",
            "object F: TF\n object Title: TLabel\n  Colour = clRed\n end\nend",
            "Title.Colour の読み込み中のエラー : "},
        {"unknown component class", "TBADCLASS", "object F: TF\n object Thing: TWidget\n end\nend",
            "Thing.TWidget の読み込み中のエラー : "},
        {"handler the form does not publish", "TBADHANDLER",
            "object F: TF\n object Ticker: TTimer\n  OnTimer = Missing\n end\nend", "Ticker."},
        {"form property of the wrong kind", "TBADVALUE", "object F: TF\n  Caption = 12\nend",
            "F.Caption の読み込み中のエラー : "},
    };
    HeadlessSession session;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case has a name of its own, so no case can load a description registered by
        // another.
        RegisterFormDescription(c.name, c.description);
        const std::string message = LoadError(c.name);
        EXPECT_TRUE(message.starts_with(c.messageStart)) << message;
        EXPECT_NE(message.find(" の読み込み中のエラー : "), std::string::npos) << message;
    }
}
