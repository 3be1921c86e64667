// The Win32 backend's message box: builds the dialog from the request (icon, text, a row of
// buttons), lays it out in the system's message font at its monitor's DPI, brings it to the
// foreground, and turns buttons, Enter, Esc and the close box into one answer. Start reading at
// the constructor.
#include "platform/backend/win32/BoxWindow.h"

#include "platform/backend/win32/Dpi.h"

#include "platform/runtime/WideText.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <stdexcept>
#include <string>
#include <utility>

namespace kv {

namespace {

// Control ids: buttons count up from here, clear of IDOK and IDCANCEL, which the dialog manager
// sends for Enter without a default button and for Esc.
constexpr int FirstButtonId = 100;
constexpr int IconId = 90;
constexpr int TextId = 91;

// The box's measures at 96 dots per inch, scaled to the screen's.
struct Measures {
    int margin = 11;
    int iconGap = 12; // between the icon and the text
    int buttonsGap = 16; // between the text and the row of buttons
    int buttonMinWidth = 75;
    int buttonPadding = 16; // left and right of a button's caption together
    int buttonHeight = 23;
    int buttonSpacing = 6;
};

Measures ScaledMeasures(UINT dpi)
{
    Measures measures;
    for (int* value : {&measures.margin, &measures.iconGap, &measures.buttonsGap, &measures.buttonMinWidth,
             &measures.buttonPadding, &measures.buttonHeight, &measures.buttonSpacing})
        *value = ::MulDiv(*value, int(dpi), int(StandardDpi));
    return measures;
}

// Whether the user is with this program now: its window has the foreground, or no window has.
// Only then may a box take the foreground; otherwise the user is typing into another program,
// whose keys must not answer the box.
bool ForegroundIsOurs()
{
    const HWND foreground = ::GetForegroundWindow();
    DWORD process = 0;
    return !foreground
        || (::GetWindowThreadProcessId(foreground, &process) && process == ::GetCurrentProcessId());
}

// Shows the box in front, taking the foreground only as the system allows it; when the user is
// elsewhere the box waits unactivated and its taskbar entry flashes until the user comes.
void ShowInFront(HWND window)
{
    if (ForegroundIsOurs()) {
        ::ShowWindow(window, SW_SHOW);
        ::SetForegroundWindow(window);
        if (::GetForegroundWindow() == window)
            return;
    } else {
        ::ShowWindow(window, SW_SHOWNA);
    }
    FLASHWINFO flash {sizeof flash, window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    ::FlashWindowEx(&flash);
}

// A box without a shown window to stand for has a taskbar entry of its own, so that it can be
// found (Alt+Tab, the taskbar) and its caption is drawn active when it is.
void SetOwnWindowOnTaskbar(HWND window, bool onTaskbar)
{
    const auto style = DWORD(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    ::SetWindowLongPtrW(
        window, GWL_EXSTYLE, LONG_PTR(onTaskbar ? style | WS_EX_APPWINDOW : style & ~DWORD(WS_EX_APPWINDOW)));
}

LPCWSTR StandardIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Error:
        return reinterpret_cast<LPCWSTR>(IDI_ERROR);
    case BoxIcon::Question:
        return reinterpret_cast<LPCWSTR>(IDI_QUESTION);
    case BoxIcon::None:
        break;
    }
    return nullptr;
}

constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Above the stay-on-top form windows it stands in front of.
constexpr DWORD DialogExtendedStyle = WS_EX_TOPMOST | WS_EX_DLGMODALFRAME;

// An empty dialog template: no controls, no menu, the dialog class, no title (set later).
// Controls are created in code because their sizes follow the text.
struct alignas(DWORD) EmptyDialogTemplate {
    std::array<WORD, 12> words {};

    EmptyDialogTemplate()
    {
        words[0] = LOWORD(DialogStyle);
        words[1] = HIWORD(DialogStyle);
        words[2] = LOWORD(DialogExtendedStyle);
        words[3] = HIWORD(DialogExtendedStyle);
        // words[4]: no controls; words[5..8]: position and size, set once the box is laid out;
        // words[9..11]: no menu, the standard dialog class, no title.
    }
    LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(words.data()); }
};

SIZE TextExtent(HDC dc, const std::wstring& text, UINT format, int widthLimit)
{
    RECT rect {0, 0, widthLimit, 0};
    ::DrawTextW(dc, text.c_str(), int(text.size()), &rect, format | DT_CALCRECT);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

HWND CreateControl(
    HWND dialog, LPCWSTR className, const std::wstring& text, DWORD style, int id, RECT place, HFONT font)
{
    const HWND control = ::CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style,
        place.left, place.top, place.right - place.left, place.bottom - place.top, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

} // namespace

BoxWindow::BoxWindow(
    const BoxRequest& request, HWND owner, std::function<void(int)> onAnswer, SystemLoopTimer& systemLoop)
    : m_request(request)
    , m_onAnswer(std::move(onAnswer))
    , m_systemLoop(systemLoop)
{
    assert(!request.buttons.empty() && "a box needs at least one button");
    assert(request.defaultButton >= 0 && std::size_t(request.defaultButton) < request.buttons.size());
    assert(request.cancelButton >= 0 && std::size_t(request.cancelButton) < request.buttons.size());

    const EmptyDialogTemplate dialogTemplate;
    m_dialog = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialogTemplate.Get(), owner,
        &BoxWindow::Procedure, reinterpret_cast<LPARAM>(this));
    if (!m_dialog) {
        Unbuild();
        throw std::runtime_error("cannot create a message box");
    }
    SetOwnWindowOnTaskbar(m_dialog, owner == nullptr);
    ShowInFront(m_dialog);
}

BoxWindow::~BoxWindow()
{
    Close();
    Unbuild();
}

void BoxWindow::SetOwner(HWND owner)
{
    if (!m_dialog)
        return;
    ::SetWindowLongPtrW(m_dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    if (owner)
        return;
    // The taskbar takes a window's entry when it is shown.
    ::ShowWindow(m_dialog, SW_HIDE);
    SetOwnWindowOnTaskbar(m_dialog, true);
    ShowInFront(m_dialog);
}

HWND BoxWindow::Owner() const
{
    return m_dialog ? ::GetWindow(m_dialog, GW_OWNER) : nullptr;
}

void BoxWindow::Close()
{
    if (!m_dialog)
        return;
    ::SetWindowLongPtrW(m_dialog, DWLP_USER, 0);
    m_systemLoop.WindowGone(m_dialog);
    ::DestroyWindow(m_dialog);
    m_dialog = nullptr;
}

bool BoxWindow::HandleDialogMessage(MSG& message)
{
    return m_dialog && ::IsDialogMessageW(m_dialog, &message);
}

void BoxWindow::Press(std::optional<std::size_t> button)
{
    if (!m_dialog || m_buttons.empty())
        return;
    if (!button) {
        ::PostMessageW(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    const std::size_t index = std::min(*button, m_buttons.size() - 1);
    ::PostMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(FirstButtonId + int(index), BN_CLICKED),
        reinterpret_cast<LPARAM>(m_buttons[index]));
}

// Icon at the top left, the text beside it (centred on the icon when shorter), the buttons in one
// row centred below; the box in the middle of the work area.
void BoxWindow::Build()
{
    const UINT dpi = WindowDpi(m_dialog);
    const NONCLIENTMETRICSW metrics = NonClientMetricsForDpi(dpi);
    m_font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    const Measures measures = ScaledMeasures(dpi);
    const HDC dc = ::GetDC(m_dialog);
    const HGDIOBJ oldFont = ::SelectObject(dc, m_font);

    // The box is as wide as its longest line, at any scale: a line wraps only when it is longer
    // than three quarters of the work area (the system's line breaking knows nothing of Japanese
    // words, and the texts break their lines where they should).
    RECT workArea {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const std::wstring text = WideFromUtf8(m_request.text);
    constexpr UINT textFormat = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL;
    const int widest = TextExtent(dc, text, textFormat, 0).cx;
    const int widthLimit = std::max<int>((workArea.right - workArea.left) * 3 / 4, 1);
    const SIZE textSize = TextExtent(dc, text, textFormat | DT_WORDBREAK, std::min(widest, widthLimit));

    std::vector<std::wstring> captions;
    int buttonWidth = measures.buttonMinWidth;
    for (const BoxButton& button : m_request.buttons) {
        captions.push_back(WideFromUtf8(button.caption));
        const SIZE captionSize = TextExtent(dc, captions.back(), DT_SINGLELINE, 0);
        buttonWidth = std::max<int>(buttonWidth, captionSize.cx + measures.buttonPadding);
    }
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_dialog, dc);

    const LPCWSTR iconName = StandardIcon(m_request.icon);
    const int iconSide = SystemMetricForDpi(SM_CXICON, dpi);
    const HICON icon = iconName
        ? static_cast<HICON>(::LoadImageW(nullptr, iconName, IMAGE_ICON, iconSide, iconSide, LR_SHARED))
        : nullptr;
    const int iconWidth = icon ? iconSide : 0;
    const int iconHeight = icon ? iconSide : 0;
    const int textLeft = measures.margin + (icon ? iconWidth + measures.iconGap : 0);
    const int contentHeight = std::max<int>(iconHeight, textSize.cy);
    const int textTop = measures.margin + (contentHeight - textSize.cy) / 2;

    const int buttonCount = int(m_request.buttons.size());
    const int rowWidth = buttonCount * buttonWidth + (buttonCount - 1) * measures.buttonSpacing;
    const int clientWidth
        = std::max<int>(textLeft + textSize.cx, measures.margin + rowWidth) + measures.margin;
    const int rowTop = measures.margin + contentHeight + measures.buttonsGap;
    const int clientHeight = rowTop + measures.buttonHeight + measures.margin;

    if (icon) {
        const HWND iconControl = CreateControl(m_dialog, L"STATIC", L"", SS_ICON, IconId,
            {measures.margin, measures.margin, measures.margin + iconWidth, measures.margin + iconHeight},
            m_font);
        ::SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    CreateControl(m_dialog, L"STATIC", text, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, TextId,
        {textLeft, textTop, textLeft + textSize.cx, textTop + textSize.cy}, m_font);

    int left = (clientWidth - rowWidth) / 2;
    for (int i = 0; i < buttonCount; ++i) {
        const bool isDefault = i == m_request.defaultButton;
        const DWORD style
            = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        m_buttons.push_back(CreateControl(m_dialog, L"BUTTON", captions[std::size_t(i)], style,
            FirstButtonId + i, {left, rowTop, left + buttonWidth, rowTop + measures.buttonHeight}, m_font));
        left += buttonWidth + measures.buttonSpacing;
    }
    ::SendMessageW(m_dialog, DM_SETDEFID, WPARAM(FirstButtonId + m_request.defaultButton), 0);

    ::SetWindowTextW(m_dialog, WideFromUtf8(m_request.caption).c_str());
    const RECT outer = OuterRectForDpi(DialogStyle, DialogExtendedStyle, clientWidth, clientHeight, dpi);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    ::SetWindowPos(m_dialog, HWND_TOPMOST, workArea.left + (workArea.right - workArea.left - width) / 2,
        workArea.top + (workArea.bottom - workArea.top - height) / 2, width, height, SWP_NOACTIVATE);
    ::SetFocus(m_buttons[std::size_t(m_request.defaultButton)]);
}

void BoxWindow::Unbuild()
{
    if (m_dialog)
        for (HWND child = ::GetWindow(m_dialog, GW_CHILD); child; child = ::GetWindow(m_dialog, GW_CHILD))
            ::DestroyWindow(child);
    m_buttons.clear();
    if (m_font)
        ::DeleteObject(m_font);
    m_font = nullptr;
}

void BoxWindow::Answer(int result)
{
    if (m_answered)
        return;
    m_answered = true;
    // The owner may close the box from here: nothing of this object is used afterwards.
    m_onAnswer(result);
}

INT_PTR CALLBACK BoxWindow::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<BoxWindow*>(lParam);
        self->m_dialog = dialog;
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->Build();
        return FALSE; // the focus is set: the default button has it
    }
    auto* self = reinterpret_cast<BoxWindow*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self)
        return FALSE;
    if (self->m_systemLoop.HandleMessage(dialog, message, wParam, lParam))
        return TRUE;
    switch (message) {
    case WM_DPICHANGED:
        // On a monitor of another scale: the font, the measures and the icon at its DPI, laid out
        // again (centred on the work area as when the box opened).
        self->Unbuild();
        self->Build();
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int buttonCount = int(self->m_request.buttons.size());
        if (id >= FirstButtonId && id < FirstButtonId + buttonCount)
            self->Answer(self->m_request.buttons[std::size_t(id - FirstButtonId)].result);
        else if (id == IDCANCEL) // Esc
            self->Answer(self->m_request.buttons[std::size_t(self->m_request.cancelButton)].result);
        else if (id == IDOK) // Enter while no button has the focus
            self->Answer(self->m_request.buttons[std::size_t(self->m_request.defaultButton)].result);
        return TRUE;
    }
    case WM_CLOSE: // the close box and Alt+F4
        self->Answer(BoxClosedResult);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace kv
