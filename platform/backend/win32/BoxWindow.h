// A message box of the Win32 backend: the system's dialog class, message font and standard icons
// with the platform's caption, text and buttons, opened modeless. Its answer is the pressed
// button's result, or BoxClosedResult for the close box and Alt+F4.
//
// Why not MessageBoxW: its modal loop is the system's, so the program's timers would stop while
// a box is open unless they were run from inside it, and its button captions cannot be set
// without a hook renaming them. A dialog of our own runs under the platform's nested loop like
// every other event, takes our captions as they are, and IsDialogMessageW gives it the system's
// keyboard handling (Enter, Esc, Tab, access keys).
#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/ScriptedUser.h"
#include "platform/runtime/Win32Api.h"

#include <functional>
#include <vector>

namespace kv {

class BoxWindow {
public:
    // Shows the box at once. `onAnswer` runs once, when the box has its answer.
    BoxWindow(const BoxRequest& request, std::function<void(int)> onAnswer);
    ~BoxWindow();
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;

    HWND Handle() const { return m_dialog; }
    // Gives a message meant for the box its dialog keyboard handling; true when it was handled.
    bool HandleDialogMessage(MSG& message);
    // Presses what the scripted user chose: one of the buttons, or the close box.
    void Press(const ScriptedPress& press);
    // Takes the box off the screen; nothing is answered any more.
    void Close();

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Build();
    void Answer(int result);

    BoxRequest m_request;
    std::function<void(int)> m_onAnswer;
    HWND m_dialog = nullptr;
    HFONT m_font = nullptr;
    std::vector<HWND> m_buttons; // left to right, as the request has them
    bool m_answered = false;
};

} // namespace kv
