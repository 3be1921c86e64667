// The message dialogs, as requests for the backend's modal boxes.
#include "platform/dialogs/Dialogs.h"

#include "platform/forms/TApplication.h"
#include "platform/runtime/Texts.h"

#include <algorithm>

namespace kv {

namespace {

struct ButtonKind {
    TMsgDlgBtn button;
    const char* caption;
    int result;
};
constexpr ButtonKind ButtonKinds[] = {
    {TMsgDlgBtn::mbYes, Texts::ButtonYes, mrYes},
    {TMsgDlgBtn::mbNo, Texts::ButtonNo, mrNo},
    {TMsgDlgBtn::mbOK, Texts::ButtonOk, mrOk},
    {TMsgDlgBtn::mbCancel, Texts::ButtonCancel, mrCancel},
};

struct DialogKind {
    TMsgDlgType type;
    const char* caption; // nullptr: the application title
    BoxIcon icon;
};
constexpr DialogKind DialogKinds[] = {
    {TMsgDlgType::mtWarning, Texts::WarningCaption, BoxIcon::Error},
    {TMsgDlgType::mtError, Texts::ErrorCaption, BoxIcon::Error},
    {TMsgDlgType::mtInformation, Texts::InformationCaption, BoxIcon::None},
    {TMsgDlgType::mtConfirmation, Texts::ConfirmationCaption, BoxIcon::Question},
    {TMsgDlgType::mtCustom, nullptr, BoxIcon::None},
};

} // namespace

void ShowMessage(const std::string& text)
{
    BoxRequest request;
    request.kind = BoxKind::Message;
    request.caption = Application->Title();
    request.text = text;
    request.buttons = {{Texts::ButtonOk, mrOk}};
    Application->ShowModalBox(request);
}

int MessageDlg(const std::string& text, TMsgDlgType type, std::initializer_list<TMsgDlgBtn> buttons, int)
{
    BoxRequest request;
    request.kind = BoxKind::Confirm;
    request.text = text;
    for (const auto& kind : DialogKinds)
        if (kind.type == type) {
            request.caption = kind.caption ? kind.caption : Application->Title();
            request.icon = kind.icon;
        }
    // Buttons stand in the platform's fixed order, whatever order the caller lists them in.
    for (const auto& kind : ButtonKinds)
        if (std::find(buttons.begin(), buttons.end(), kind.button) != buttons.end())
            request.buttons.push_back({kind.caption, kind.result});
    // The first button is the default; No, then Cancel, then the only button answers Esc.
    request.defaultButton = 0;
    request.cancelButton = int(request.buttons.size()) - 1;
    for (int i = 0; i < int(request.buttons.size()); ++i)
        if (request.buttons[std::size_t(i)].result == mrCancel
            || request.buttons[std::size_t(i)].result == mrNo)
            request.cancelButton = i;
    return Application->ShowModalBox(request);
}

} // namespace kv
