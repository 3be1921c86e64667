// Walks a running setup or uninstall wizard page by page, as a user clicking the default button
// would, and checks on every page that each button, check box and label shows its whole text in
// the font and at the screen scale it was laid out for, and that no two buttons overlap.
// Prints one line per page and one per fault; exits 1 when there was a fault, 2 when no wizard
// appeared. Built for Windows by tests/packaging/check-windows-installer.sh.
// A font handle means nothing outside the process that made it, so the texts are measured in the
// fonts the wizard makes from its language file's face and size: that font for every control,
// bold for the header's title, and 12 point bold for the title of the welcome and finish pages.
// Usage: dialog-fit.exe TITLE_PART FONT_FACE POINTS
#include "platform/runtime/Win32Api.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Search {
    const wchar_t* titlePart;
    HWND found = nullptr;
};

BOOL CALLBACK FindWizard(HWND window, LPARAM parameter)
{
    auto& search = *reinterpret_cast<Search*>(parameter);
    wchar_t className[64] = {}, title[256] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 256);
    // The wizard has the default button; a message box over it has no control of ID 3 (Back).
    if (IsWindowVisible(window) && std::wcscmp(className, L"#32770") == 0
        && std::wcsstr(title, search.titlePart) && GetDlgItem(window, 3) != nullptr) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND Wizard(const wchar_t* titlePart)
{
    Search search {titlePart};
    EnumWindows(FindWizard, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(GetWindowTextW(window, text.data(), int(text.size())));
    return text;
}

struct Fonts {
    HFONT normal, bold, title;
};
Fonts wizardFonts;

constexpr int HeaderTitleId = 1037;
constexpr int WelcomeTitleId = 1201;

HFONT FontOf(HWND control)
{
    switch (GetDlgCtrlID(control)) {
    case HeaderTitleId:
        return wizardFonts.bold;
    case WelcomeTitleId:
        return wizardFonts.title;
    default:
        return wizardFonts.normal;
    }
}

HFONT MakeFont(const wchar_t* face, int points, int weight, int dpi)
{
    return CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// The text's extent in the control's font; a width of 0 measures one line.
SIZE Extent(HWND control, const std::wstring& text, UINT format, int width)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontOf(control));
    RECT box {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &box, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {box.right - box.left, box.bottom - box.top};
}

struct Fault {
    std::wstring text;
    std::string what;
};

// Checks one control; the margins are those the system's own controls draw within.
void CheckControl(HWND control, int dpi, std::vector<Fault>& faults)
{
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    const std::wstring text = TextOf(control);
    if (text.empty() || !IsWindowVisible(control))
        return;
    RECT client {};
    GetClientRect(control, &client);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const auto Scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    char why[160];
    if (_wcsicmp(className, L"Button") == 0) {
        const LONG kind = style & BS_TYPEMASK;
        if (kind == BS_GROUPBOX)
            return;
        const bool pushButton = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
        const int box = pushButton ? 2 * Scaled(4) : Scaled(13) + Scaled(4);
        const SIZE extent = Extent(control, text, DT_SINGLELINE, 0);
        if (extent.cx + box > client.right) {
            std::snprintf(why, sizeof why, "needs %ld px, has %ld", extent.cx + box, client.right);
            faults.push_back({text, why});
        }
    } else if (_wcsicmp(className, L"Static") == 0) {
        const LONG kind = style & SS_TYPEMASK;
        if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP)
            return;
        const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        if (kind == SS_LEFTNOWORDWRAP) {
            const SIZE extent = Extent(control, text, DT_SINGLELINE | prefix, 0);
            if (extent.cx > client.right) {
                std::snprintf(why, sizeof why, "needs %ld px wide, has %ld", extent.cx, client.right);
                faults.push_back({text, why});
            }
        } else {
            const SIZE extent = Extent(control, text, DT_WORDBREAK | DT_EDITCONTROL | prefix, client.right);
            if (extent.cy > client.bottom || extent.cx > client.right) {
                std::snprintf(why, sizeof why, "needs %ld×%ld px, has %ld×%ld", extent.cx, extent.cy,
                    client.right, client.bottom);
                faults.push_back({text, why});
            }
        }
    }
}

BOOL CALLBACK CheckChild(HWND child, LPARAM parameter)
{
    auto& state = *reinterpret_cast<std::pair<int, std::vector<Fault>*>*>(parameter);
    CheckControl(child, state.first, *state.second);
    return TRUE;
}

// The wizard's own push buttons (Back, Next, Cancel) must not overlap.
void CheckButtonsApart(HWND wizard, std::vector<Fault>& faults)
{
    const int ids[] = {3, 1, 2};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            HWND first = GetDlgItem(wizard, ids[a]), second = GetDlgItem(wizard, ids[b]);
            RECT one {}, two {}, both {};
            if (!first || !second || !IsWindowVisible(first) || !IsWindowVisible(second))
                continue;
            GetWindowRect(first, &one);
            GetWindowRect(second, &two);
            if (IntersectRect(&both, &one, &two))
                faults.push_back({TextOf(first) + L" / " + TextOf(second), "the buttons overlap"});
        }
}

HWND Page(HWND wizard)
{
    return FindWindowExW(wizard, nullptr, L"#32770", nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: dialog-fit.exe TITLE_PART FONT_FACE POINTS\n");
        return 2;
    }
    // The wizard declares itself aware of the screen's scale: so does this, to see its pixels.
    SetProcessDPIAware();
    HWND wizard = nullptr;
    for (int tries = 0; tries < 600 && !(wizard = Wizard(argv[1])); ++tries)
        Sleep(100);
    if (!wizard) {
        std::fprintf(stderr, "dialog-fit: no wizard window appeared\n");
        return 2;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const int points = _wtoi(argv[3]);
    wizardFonts = {MakeFont(argv[2], points, FW_NORMAL, dpi), MakeFont(argv[2], points, FW_BOLD, dpi),
        MakeFont(argv[2], 12, FW_BOLD, dpi)};

    int faultCount = 0, pageNumber = 0;
    HWND lastPage = nullptr;
    while (IsWindow(wizard)) {
        HWND page = Page(wizard);
        HWND next = GetDlgItem(wizard, 1);
        // A new page, ready once its default button can be pressed (the files page while it works
        // cannot) and is labelled (the wizard, closing, has blanked it).
        if (!page || page == lastPage || !next || !IsWindowEnabled(next) || TextOf(next).empty()) {
            Sleep(100);
            continue;
        }
        Sleep(300); // the page's own show function may still be placing its controls
        if (TextOf(next).empty())
            continue;
        lastPage = page;
        ++pageNumber;
        std::vector<Fault> faults;
        std::pair<int, std::vector<Fault>*> state {dpi, &faults};
        EnumChildWindows(wizard, CheckChild, reinterpret_cast<LPARAM>(&state));
        CheckButtonsApart(wizard, faults);
        std::printf("page %d at %d DPI (%s): %s\n", pageNumber, dpi, Utf8(TextOf(next)).c_str(),
            faults.empty() ? "every text fits" : "clipped");
        for (const Fault& fault : faults)
            std::printf("  「%s」: %s\n", Utf8(fault.text).c_str(), fault.what.c_str());
        faultCount += int(faults.size());
        std::fflush(stdout);
        PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(next));
        for (int tries = 0; tries < 20 && IsWindow(wizard) && Page(wizard) == page; ++tries)
            Sleep(100);
    }
    return faultCount == 0 ? 0 : 1;
}
