// The one interface to the outside world: time, screen, native windows, modal boxes, beep and
// browser. Everything above it is deterministic and the same on every backend; a backend only
// waits, delivers events, shows windows and boxes and presents pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

using WindowId = int;
using BoxId = int;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The native frame around a window's client area, in pixels.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct WindowStyle {
    std::string caption;
    bool toolWindow = true; // thin border, small caption, close box only, no taskbar button
    bool stayOnTop = true;
};

// A read-only view of 32-bit pixels (0x00RRGGBB), rows `stride` pixels apart.
struct PixelView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

enum class BoxIcon { None, Error, Question };
enum class BoxKind { Message, Confirm, Error }; // the trace's names: message, confirm, error

struct BoxButton {
    std::string caption; // with '&' marking the access key, as "はい(&Y)"
    int result = 0;
};

struct BoxRequest {
    BoxKind kind = BoxKind::Message;
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    std::vector<BoxButton> buttons; // left to right
    int defaultButton = 0; // index pressed by Enter
    int cancelButton = 0; // index pressed by Esc
};

// The close box's result for every box.
inline constexpr int BoxClosedResult = 2;

// The answer a box gives when `button` (an index into its buttons; none: the close box) is
// pressed. A box without buttons still has its OK.
inline int ResultOfPress(const BoxRequest& request, std::optional<std::size_t> button)
{
    if (!button)
        return BoxClosedResult;
    return *button < request.buttons.size() ? request.buttons[*button].result : 1;
}

struct BackendEvent {
    enum class Kind { CloseRequested, BoxAnswered };
    Kind kind;
    WindowId window = 0; // CloseRequested: the close box or Alt+F4 of this window
    BoxId box = 0; // BoxAnswered
    int result = 0; // BoxAnswered: the pressed button's result, or BoxClosedResult
};

class Backend {
public:
    virtual ~Backend() = default;

    // Milliseconds since the backend started (virtual on the headless backend).
    virtual std::int64_t NowMs() = 0;
    // Returns at `deadlineMs` or as soon as an event is pending, whichever comes first.
    // A negative deadline waits for the next event only.
    virtual void WaitUntil(std::int64_t deadlineMs) = 0;
    virtual std::vector<BackendEvent> TakeEvents() = 0;
    // What to run, now and then, while the system holds the thread in a loop of its own (the user
    // drags a window by its caption, or holds its system menu open): the platform's loop, so that
    // timers keep ticking. A backend whose waiting is never taken over ignores it.
    virtual void SetSystemLoopHandler(std::function<void()>) { }

    virtual ScreenSize PrimaryScreenSize() = 0;

    virtual WindowId CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight) = 0;
    virtual void DestroyNativeWindow(WindowId window) = 0;
    // Window 0 asks for the margins a new tool window will have.
    virtual FrameMargins WindowFrameMargins(WindowId window) = 0;
    // The outer top-left corner, in screen pixels; off-screen positions are legal.
    virtual void MoveWindow(WindowId window, int left, int top) = 0;
    virtual void SetClientSize(WindowId window, int width, int height) = 0;
    virtual void SetWindowVisible(WindowId window, bool visible) = 0;
    // Shows these pixels as the window's client area, 1:1.
    virtual void PresentClient(WindowId window, const PixelView& pixels) = 0;

    // Opens a modal box without blocking; its answer arrives as a BoxAnswered event.
    virtual BoxId OpenBox(const BoxRequest& request) = 0;

    // The two things a user at the desktop does for a scripted run (ScriptedBackend.h decides
    // when): press one of an open box's buttons, by its index in the request (none: the box's
    // close box), and click a window's close box. Each answers as the real click would, through
    // the usual events.
    virtual void PressBoxButton(BoxId box, std::optional<std::size_t> button) = 0;
    virtual void ClickCloseBox(WindowId window) = 0;

    virtual void Beep(unsigned type) = 0;
    // Hands the address, as one argument, to the desktop's handler for addresses. Which addresses
    // come here is the shell's decision (platform/shell/AddressPolicy.h), not the backend's.
    // `localFile` is the file that a file: address names (empty for a web address): a desktop
    // whose openers take files, and not an address's query, opens that file itself. False when
    // nothing on the desktop could open it.
    virtual bool OpenAddress(const std::string& address, const std::string& localFile) = 0;
    // A file the program has just saved. Where the user sees files of the desktop's own (every
    // system's file manager) there is nothing to do; the browser offers it as a download.
    virtual void OfferSavedFile(const std::string& /*path*/) { }
    // Called now and then during long work on the program's thread (a huge picture decoding). A
    // desktop that runs on that thread too (the page's) takes its turn; the others have nothing
    // to do.
    virtual void PauseInLongWork() { }
};

} // namespace kv
