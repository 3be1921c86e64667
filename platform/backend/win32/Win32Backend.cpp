// The Win32 backend: waits on the thread's message queue, turns close boxes and box answers into
// our events, and keeps the native windows and boxes the platform asks for.
#include "platform/backend/win32/Win32Backend.h"

#include "platform/backend/StillPlace.h"
#include "platform/backend/win32/BoxWindow.h"
#include "platform/backend/win32/Dpi.h"
#include "platform/backend/win32/FormWindow.h"
#include "platform/runtime/WideText.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace kv {

namespace {

std::int64_t PerformanceCounter()
{
    LARGE_INTEGER value;
    ::QueryPerformanceCounter(&value);
    return value.QuadPart;
}

// What the shell is given for an address. A file: address goes without its query and fragment:
// the shell opens it as a file by its type's program, and would take "?..." for part of the name.
std::string_view ShellTarget(std::string_view address)
{
    const bool fileAddress = address.size() >= 5
        && std::equal(address.begin(), address.begin() + 5,
            "file:", [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
    return fileAddress ? address.substr(0, address.find_first_of("?#")) : address;
}

} // namespace

Win32Backend::Win32Backend()
{
    // One framebuffer pixel is one screen pixel on every monitor: the system must not stretch our
    // windows. The program's manifest says so already; a program without it (a test) says it here.
    MakeProcessDpiAware();
    // The shell may hand an address to a COM handler, which wants the thread initialised.
    m_comInitialized
        = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    m_frequency = frequency.QuadPart;
    m_start = PerformanceCounter();
    // "Show animations in Windows" off: the window appears where it is going, without sliding.
    BOOL animations = TRUE;
    if (::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0))
        m_still = animations == FALSE;
}

Win32Backend::~Win32Backend()
{
    m_boxes.clear();
    m_closedBoxes.clear();
    m_windows.clear();
    if (m_comInitialized)
        ::CoUninitialize();
}

std::int64_t Win32Backend::NowMs()
{
    return (PerformanceCounter() - m_start) * 1000 / m_frequency;
}

void Win32Backend::WaitUntil(std::int64_t deadlineMs)
{
    // What is ready is handled even when the deadline has already passed: paints, moves and
    // input must not starve while the platform's timers keep it busy.
    PumpMessages();
    while (m_events.empty()) {
        const std::int64_t now = NowMs();
        if (deadlineMs >= 0 && now >= deadlineMs)
            break;
        const DWORD timeout
            = deadlineMs < 0 ? INFINITE : DWORD(std::clamp<std::int64_t>(deadlineMs - now, 0, INFINITE - 1));
        ::MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        PumpMessages();
    }
}

void Win32Backend::PumpMessages()
{
    m_closedBoxes.clear();
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The box the message is for, found before it is handled: handling may close the box.
        BoxWindow* box = nullptr;
        for (const auto& [id, open] : m_boxes)
            if (message.hwnd && (message.hwnd == open->Handle() || ::IsChild(open->Handle(), message.hwnd)))
                box = open.get();
        if (box && box->HandleDialogMessage(message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

std::vector<BackendEvent> Win32Backend::TakeEvents()
{
    return std::exchange(m_events, {});
}

// In the platform's pixels: a scaled desktop's screen holds fewer of them (Dpi.h).
ScreenSize Win32Backend::PrimaryScreenSize()
{
    const UINT dpi = SystemDpi();
    return {
        FromScreen(::GetSystemMetrics(SM_CXSCREEN), dpi), FromScreen(::GetSystemMetrics(SM_CYSCREEN), dpi)};
}

WindowId Win32Backend::CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight)
{
    const WindowId id = m_nextWindow++;
    auto window = std::make_unique<FormWindow>(
        style, clientWidth, clientHeight,
        [this, id] {
            m_events.push_back({BackendEvent::Kind::CloseRequested, id});
        },
        m_systemLoopTimer);
    // A window that appears under an open box is as out of reach as the others.
    if (!m_boxes.empty())
        ::EnableWindow(window->Handle(), FALSE);
    m_windows[id] = std::move(window);
    return id;
}

void Win32Backend::DestroyNativeWindow(WindowId window)
{
    // The system takes owned windows down with their owner: an open box moves to another one.
    if (const auto found = m_windows.find(window); found != m_windows.end())
        for (const auto& [id, box] : m_boxes)
            if (box->Owner() == found->second->Handle())
                box->SetOwner(static_cast<HWND>(BoxOwner(window)));
    m_windows.erase(window);
}

FrameMargins Win32Backend::WindowFrameMargins(WindowId window)
{
    if (window == 0) // the frame a new tool window will have
        return FormWindow::MarginsForStyle(WindowStyle {});
    return Window(window).Margins();
}

void Win32Backend::MoveWindow(WindowId window, int left, int top)
{
    if (m_still)
        PlaceStill(Window(window));
    else
        Window(window).Move(left, top);
}

void Win32Backend::SetClientSize(WindowId window, int width, int height)
{
    Window(window).SetClientSize(width, height);
    if (m_still)
        PlaceStill(Window(window));
}

void Win32Backend::PlaceStill(FormWindow& window)
{
    RECT outer {};
    ::GetWindowRect(window.Handle(), &outer);
    const StillPlace place
        = CentredStillPlace({::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)},
            outer.right - outer.left, outer.bottom - outer.top);
    window.MoveOnScreen(place.left, place.top);
}

void Win32Backend::SetWindowVisible(WindowId window, bool visible)
{
    Window(window).SetVisible(visible);
}

void Win32Backend::PresentClient(WindowId window, const PixelView& pixels)
{
    Window(window).Present(pixels);
}

BoxId Win32Backend::OpenBox(const BoxRequest& request)
{
    const BoxId id = m_nextBox++;
    // The box takes the input: a caption or system menu held until now is let go.
    m_systemLoopTimer.EndAll();
    m_boxes[id] = std::make_unique<BoxWindow>(
        request, static_cast<HWND>(BoxOwner()), [this, id](int result) { OnBoxAnswered(id, result); },
        m_systemLoopTimer);
    // Disabled once the box is up, so that the activation goes to the box and not elsewhere.
    EnableForms(false);
    return id;
}

void Win32Backend::PressBoxButton(BoxId box, std::optional<std::size_t> button)
{
    if (const auto open = m_boxes.find(box); open != m_boxes.end())
        open->second->Press(button);
}

void Win32Backend::ClickCloseBox(WindowId window)
{
    if (const auto found = m_windows.find(window); found != m_windows.end())
        found->second->ClickCloseBox();
}

void* Win32Backend::BoxOwner(WindowId except) const
{
    // A hidden window would give the box no taskbar entry and an inactive caption: without a
    // shown one the box stands on its own.
    HWND owner = nullptr;
    for (const auto& [id, window] : m_windows)
        if (id != except && window->Visible())
            owner = window->Handle();
    return owner;
}

void Win32Backend::RunSystemLoop()
{
    if (m_systemLoop)
        m_systemLoop();
}

void Win32Backend::OnBoxAnswered(BoxId box, int result)
{
    const auto open = m_boxes.find(box);
    if (open == m_boxes.end())
        return;
    m_events.push_back({BackendEvent::Kind::BoxAnswered, 0, box, result});
    std::unique_ptr<BoxWindow> answered = std::move(open->second);
    m_boxes.erase(open);
    // Enabled before the box goes, so that the activation comes back to our window.
    if (m_boxes.empty())
        EnableForms(true);
    answered->Close();
    // Freed on the next pass through the queue: we may be inside the box's own procedure.
    m_closedBoxes.push_back(std::move(answered));
}

void Win32Backend::EnableForms(bool enabled)
{
    for (const auto& [id, window] : m_windows)
        ::EnableWindow(window->Handle(), enabled ? TRUE : FALSE);
}

void Win32Backend::Beep(unsigned type)
{
    ::MessageBeep(type);
}

// A local page goes to the shell as its path, in wide characters: a percent-encoded file: address
// of a folder with a Japanese name is not opened at all. When no program opens .html files (the
// shell's error 31), the program for web addresses gets the file.
bool Win32Backend::OpenAddress(const std::string& address, const std::string& localFile)
{
    const std::wstring target = WideFromUtf8(localFile.empty() ? ShellTarget(address) : localFile);
    const auto opened = [](const wchar_t* file, const wchar_t* parameters) {
        return reinterpret_cast<INT_PTR>(
                   ::ShellExecuteW(nullptr, L"open", file, parameters, nullptr, SW_SHOWNORMAL))
            > 32;
    };
    if (opened(target.c_str(), nullptr))
        return true;
    if (localFile.empty())
        return false;
    wchar_t browser[MAX_PATH];
    DWORD length = MAX_PATH;
    if (FAILED(::AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L"http", L"open", browser, &length)))
        return false;
    return opened(browser, (L"\"" + target + L"\"").c_str());
}

void* Win32Backend::NativeWindowHandle(WindowId window)
{
    return Window(window).Handle();
}

void* Win32Backend::NativeBoxHandle(BoxId box)
{
    const auto open = m_boxes.find(box);
    return open == m_boxes.end() ? nullptr : open->second->Handle();
}

FormWindow& Win32Backend::Window(WindowId window)
{
    const auto found = m_windows.find(window);
    assert(found != m_windows.end() && "no native window with this id");
    return *found->second;
}

} // namespace kv
