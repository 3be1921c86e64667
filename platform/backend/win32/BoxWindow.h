// A message box of the Win32 backend: the system's dialog class, message font and standard icons
// with the platform's caption, text and buttons, opened modeless, always on top, and owned by the
// shown form window it stands for (no taskbar button of its own, above its owner, and a click on
// the disabled owner flashes it), or with a taskbar button of its own when no form window is
// shown. Its answer is the pressed button's result, or BoxClosedResult for the close box
// and Alt+F4.
//
// Why not MessageBoxW: its modal loop is the system's, so the program's timers would stop while
// a box is open unless they were run from inside it, and its button captions cannot be set
// without a hook renaming them. A dialog of our own runs under the platform's nested loop like
// every other event, takes our captions as they are, and IsDialogMessageW gives it the system's
// keyboard handling (Enter, Esc, Tab, access keys).
#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/win32/SystemLoopTimer.h"
#include "platform/runtime/Win32Api.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace kv {

class BoxWindow {
public:
    // Shows the box at once, in front. `onAnswer` runs once, when the box has its answer;
    // `systemLoop` runs the platform's loop while the box's caption is held.
    BoxWindow(const BoxRequest& request, HWND owner, std::function<void(int)> onAnswer,
        SystemLoopTimer& systemLoop);
    ~BoxWindow();
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;

    HWND Handle() const { return m_dialog; }
    // Gives a message meant for the box its dialog keyboard handling; true when it was handled.
    bool HandleDialogMessage(MSG& message);
    // Presses one of the buttons, by its index in the request, or (none) the close box.
    void Press(std::optional<std::size_t> button);
    // Gives the box another owner (none: the desktop), before its owner goes.
    void SetOwner(HWND owner);
    HWND Owner() const;
    // Takes the box off the screen; nothing is answered any more.
    void Close();

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Creates the controls and lays the box out for the DPI of its monitor.
    void Build();
    // Takes the controls and the font away, for a new Build at another DPI.
    void Unbuild();
    void Answer(int result);

    BoxRequest m_request;
    std::function<void(int)> m_onAnswer;
    SystemLoopTimer& m_systemLoop;
    HWND m_dialog = nullptr;
    HFONT m_font = nullptr;
    std::vector<HWND> m_buttons; // left to right, as the request has them
    bool m_answered = false;
};

} // namespace kv
