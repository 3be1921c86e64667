// The page's desktop backend: every verb is handed to the page's desktop (WebDesktop.js) as it
// is; the waiting is ours. Strings cross as UTF-8, pixels as a view into the program's memory.
#include "platform/backend/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

namespace kv {

namespace {

// A wait yields to the page at least this often, so that a click or a drop is seen soon even
// when no timer is due.
constexpr std::int64_t LongestSliceMs = 10;
// How long the program waits for the browser to draw what changed; a page the browser does not
// draw (a tab in the background) gets no frames at all.
constexpr std::int64_t LongestFrameWaitMs = 50;
// How long long work (a huge picture's decode) goes on before it hands the page its thread: well
// under the 50 ms a page may keep its user waiting, since the work after it until the next chance
// to pause (composing, presenting the window) comes on top, and the browser may run a task of its
// own (drawing) before the page's timer (at 25 ms the timer saw gaps of 52-54 ms, at 20 ms 41 ms).
constexpr std::int64_t LongestBusyMs = 20;

// clang-format off
EM_JS(int, KelvaneDesktopPresent, (), {
    return typeof document != 'undefined' && !!Module['kelvaneDesktop'];
});

EM_JS(double, KelvaneNowMs, (), {
    return Module['kelvaneDesktop'].now();
});

// Whether a window on screen changed (shown, hidden, moved, sized) since the browser last drew
// the page.
EM_JS(int, KelvaneFramePending, (), {
    return Module['kelvaneDesktop'].framePending ? 1 : 0;
});

EM_JS(int, KelvaneHasEvents, (), {
    return Module['kelvaneDesktop'].hasEvents() ? 1 : 0;
});

// Writes the oldest event as kind, window, box and result; 0 when there is none.
EM_JS(int, KelvaneTakeEvent, (int* event), {
    var taken = Module['kelvaneDesktop'].takeEvent();
    if (!taken)
        return 0;
    HEAP32[event >> 2] = taken.kind;
    HEAP32[(event >> 2) + 1] = taken.window;
    HEAP32[(event >> 2) + 2] = taken.box;
    HEAP32[(event >> 2) + 3] = taken.result;
    return 1;
});

EM_JS(void, KelvaneScreenSize, (int* size), {
    var screen = Module['kelvaneDesktop'].screenSize();
    HEAP32[size >> 2] = screen.width;
    HEAP32[(size >> 2) + 1] = screen.height;
});

EM_JS(int, KelvaneCreateWindow, (const char* caption, int toolWindow, int stayOnTop, int width, int height), {
    return Module['kelvaneDesktop'].createWindow(UTF8ToString(caption), !!toolWindow, !!stayOnTop, width, height);
});

EM_JS(void, KelvaneDestroyWindow, (int window), {
    Module['kelvaneDesktop'].destroyWindow(window);
});

EM_JS(void, KelvaneFrameMargins, (int* margins), {
    var frame = Module['kelvaneDesktop'].frameMargins();
    HEAP32[margins >> 2] = frame.left;
    HEAP32[(margins >> 2) + 1] = frame.top;
    HEAP32[(margins >> 2) + 2] = frame.right;
    HEAP32[(margins >> 2) + 3] = frame.bottom;
});

EM_JS(void, KelvaneMoveWindow, (int window, int left, int top), {
    Module['kelvaneDesktop'].moveWindow(window, left, top);
});

EM_JS(void, KelvaneSetClientSize, (int window, int width, int height), {
    Module['kelvaneDesktop'].setClientSize(window, width, height);
});

EM_JS(void, KelvaneSetWindowVisible, (int window, int visible), {
    Module['kelvaneDesktop'].setWindowVisible(window, !!visible);
});

// Pixels are 0x00RRGGBB words: in memory B, G, R, 0.
EM_JS(void, KelvanePresent, (int window, const void* pixels, int width, int height, int stride), {
    Module['kelvaneDesktop'].present(window, HEAPU8, pixels, width, height, stride);
});

// Button captions arrive joined by newlines, their results as an array of ints.
EM_JS(int, KelvaneOpenBox, (int kind, const char* caption, const char* text, int icon, const char* buttons,
    const int* results, int defaultButton, int cancelButton), {
    var captions = UTF8ToString(buttons).split('\n');
    var list = captions.map(function(buttonCaption, index) {
        return {caption: buttonCaption, result: HEAP32[(results >> 2) + index]};
    });
    return Module['kelvaneDesktop'].openBox({
        kind: ['message', 'confirm', 'error'][kind],
        caption: UTF8ToString(caption),
        text: UTF8ToString(text),
        icon: ['none', 'error', 'question'][icon],
        buttons: list,
        defaultButton: defaultButton,
        cancelButton: cancelButton
    });
});

EM_JS(void, KelvanePressBoxButton, (int box, int button), {
    Module['kelvaneDesktop'].pressBoxButton(box, button);
});

EM_JS(void, KelvaneClickCloseBox, (int window), {
    Module['kelvaneDesktop'].clickCloseBox(window);
});

EM_JS(void, KelvaneBeep, (unsigned type), {
    Module['kelvaneDesktop'].beep(type);
});

EM_JS(void, KelvaneOpenAddress, (const char* address), {
    Module['kelvaneDesktop'].openAddress(UTF8ToString(address));
});

EM_JS(void, KelvaneOfferSavedFile, (const char* path), {
    Module['kelvaneDesktop'].offerSavedFile(UTF8ToString(path));
});

EM_JS(void, KelvaneCloseDesktop, (), {
    Module['kelvaneDesktop'].close();
});
// clang-format on

// When the page last had its thread: the end of the program's last sleep.
std::int64_t pageRanAtMs = 0;

// Hands the thread to the page for `ms` milliseconds at least (ASYNCIFY unwinds and later resumes
// the program right here).
void YieldToPage(unsigned ms)
{
    emscripten_sleep(ms);
    pageRanAtMs = std::int64_t(KelvaneNowMs());
}

// A window on screen changes only once the browser has drawn its last change, however late the
// program's timers are: every position of a sliding window is seen, the first one (wholly off
// screen) included.
void AwaitFrame()
{
    for (const std::int64_t start = std::int64_t(KelvaneNowMs());
         KelvaneFramePending() && std::int64_t(KelvaneNowMs()) - start < LongestFrameWaitMs;)
        YieldToPage(1);
}

} // namespace

bool WebBackend::Available()
{
    return KelvaneDesktopPresent() != 0;
}

WebBackend::WebBackend()
{
    pageRanAtMs = std::int64_t(KelvaneNowMs());
}

WebBackend::~WebBackend()
{
    KelvaneCloseDesktop();
}

// The page gets its thread back now and then while a huge picture decodes: it draws, takes
// clicks and runs other tabs' work; what the user does comes to the program afterwards.
void WebBackend::PauseInLongWork()
{
    if (std::int64_t(KelvaneNowMs()) - pageRanAtMs >= LongestBusyMs)
        YieldToPage(0);
}

std::int64_t WebBackend::NowMs()
{
    return std::int64_t(KelvaneNowMs());
}

void WebBackend::WaitUntil(std::int64_t deadlineMs)
{
    // The page runs only while we sleep: its clicks, drops and dialogs come in between slices.
    while (!KelvaneHasEvents()) {
        const std::int64_t now = NowMs();
        if (deadlineMs >= 0 && now >= deadlineMs)
            return;
        const std::int64_t slice
            = deadlineMs < 0 ? LongestSliceMs : std::min(deadlineMs - now, LongestSliceMs);
        YieldToPage(unsigned(std::max<std::int64_t>(slice, 1)));
    }
}

std::vector<BackendEvent> WebBackend::TakeEvents()
{
    std::vector<BackendEvent> events;
    int event[4];
    while (KelvaneTakeEvent(event))
        events.push_back(
            {event[0] == 0 ? BackendEvent::Kind::CloseRequested : BackendEvent::Kind::BoxAnswered, event[1],
                event[2], event[3]});
    return events;
}

ScreenSize WebBackend::PrimaryScreenSize()
{
    int size[2];
    KelvaneScreenSize(size);
    return {size[0], size[1]};
}

WindowId WebBackend::CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight)
{
    return KelvaneCreateWindow(
        style.caption.c_str(), style.toolWindow, style.stayOnTop, clientWidth, clientHeight);
}

void WebBackend::DestroyNativeWindow(WindowId window)
{
    KelvaneDestroyWindow(window);
}

FrameMargins WebBackend::WindowFrameMargins(WindowId)
{
    int margins[4];
    KelvaneFrameMargins(margins);
    return {margins[0], margins[1], margins[2], margins[3]};
}

void WebBackend::MoveWindow(WindowId window, int left, int top)
{
    AwaitFrame();
    KelvaneMoveWindow(window, left, top);
}

void WebBackend::SetClientSize(WindowId window, int width, int height)
{
    AwaitFrame();
    KelvaneSetClientSize(window, width, height);
}

void WebBackend::SetWindowVisible(WindowId window, bool visible)
{
    AwaitFrame();
    KelvaneSetWindowVisible(window, visible);
}

void WebBackend::PresentClient(WindowId window, const PixelView& pixels)
{
    if (!pixels.pixels)
        return;
    KelvanePresent(window, pixels.pixels, pixels.width, pixels.height, int(pixels.stride));
}

BoxId WebBackend::OpenBox(const BoxRequest& request)
{
    std::string captions;
    std::vector<int> results;
    for (const BoxButton& button : request.buttons) {
        if (!results.empty())
            captions += '\n';
        captions += button.caption;
        results.push_back(button.result);
    }
    return KelvaneOpenBox(int(request.kind), request.caption.c_str(), request.text.c_str(), int(request.icon),
        captions.c_str(), results.data(), request.defaultButton, request.cancelButton);
}

void WebBackend::PressBoxButton(BoxId box, std::optional<std::size_t> button)
{
    KelvanePressBoxButton(box, button ? int(*button) : -1);
}

void WebBackend::ClickCloseBox(WindowId window)
{
    KelvaneClickCloseBox(window);
}

void WebBackend::Beep(unsigned type)
{
    KelvaneBeep(type);
}

// The page opens the program's own page from its own folder, query and all: the browser can
// pass it, so the local file is not needed.
bool WebBackend::OpenAddress(const std::string& address, const std::string&)
{
    KelvaneOpenAddress(address.c_str());
    return true;
}

void WebBackend::OfferSavedFile(const std::string& path)
{
    KelvaneOfferSavedFile(path.c_str());
}

} // namespace kv
