// The platform's message dialogs: ShowMessage and MessageDlg. Both are modal: they run a nested
// message loop, so timer ticks are handled while they are open.
#pragma once

#include <initializer_list>
#include <string>

namespace kv {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

// Button results.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// Caption: the application title; one "OK" button.
void ShowMessage(const std::string& text);
// Returns the pressed button's result, or 2 when the box was closed with its close box.
int MessageDlg(
    const std::string& text, TMsgDlgType type, std::initializer_list<TMsgDlgBtn> buttons, int helpContext);

} // namespace kv
