// The desktop backend on plain Win32: native windows and boxes, waiting in the thread's message
// queue. Start reading at WaitUntil; FormWindow.cpp holds the windows, BoxWindow.cpp the boxes.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/ScriptedUser.h"
#include "platform/backend/Settings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class BoxWindow;
class FormWindow;

struct Win32BackendOptions {
    // Set when KELVANE_ANSWERS is: boxes (and a window left standing) are answered by script.
    std::optional<std::vector<ScriptedAnswer>> scriptedAnswers;
    std::int64_t answerDelayMs = 500;
};

// The options the environment asks for (KELVANE_ANSWERS, KELVANE_ANSWER_DELAY_MS).
Win32BackendOptions Win32OptionsFromSettings();

class Win32Backend final : public Backend {
public:
    explicit Win32Backend(const Win32BackendOptions& options);
    ~Win32Backend() override;

    std::int64_t NowMs() override;
    void WaitUntil(std::int64_t deadlineMs) override;
    std::vector<BackendEvent> TakeEvents() override;

    ScreenSize PrimaryScreenSize() override;

    WindowId CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight) override;
    void DestroyNativeWindow(WindowId window) override;
    FrameMargins WindowFrameMargins(WindowId window) override;
    void MoveWindow(WindowId window, int left, int top) override;
    void SetClientSize(WindowId window, int width, int height) override;
    void SetWindowVisible(WindowId window, bool visible) override;
    void PresentClient(WindowId window, const PixelView& pixels) override;

    BoxId OpenBox(const BoxRequest& request) override;

    void Beep(unsigned type) override;
    void OpenAddress(const std::string& address) override;

    // The native handle of a window or an open box (HWND), for tests that look at the real thing.
    void* NativeWindowHandle(WindowId window);
    void* NativeBoxHandle(BoxId box);

private:
    // Something the scripted user does once its time has come.
    struct ScriptedAction {
        std::int64_t dueMs;
        BoxId box; // 0: click the close box of the window left standing
        ScriptedPress press;
    };

    FormWindow& Window(WindowId window);
    void PumpMessages();
    void OnBoxAnswered(BoxId box, int result);
    void EnableForms(bool enabled);
    void ArmScriptedCloseBox(std::int64_t deadlineMs);
    void RunDueScriptedActions();
    std::int64_t NextScriptedActionMs() const;

    Win32BackendOptions m_options;
    std::int64_t m_frequency = 1; // performance counter ticks per second
    std::int64_t m_start = 0;
    bool m_comInitialized = false;

    std::map<WindowId, std::unique_ptr<FormWindow>> m_windows;
    WindowId m_nextWindow = 1;
    std::map<BoxId, std::unique_ptr<BoxWindow>> m_boxes;
    BoxId m_nextBox = 1;
    std::vector<std::unique_ptr<BoxWindow>> m_closedBoxes; // answered, freed on the next pass

    std::optional<ScriptedUser> m_scriptedUser;
    std::vector<ScriptedAction> m_scriptedActions;

    std::vector<BackendEvent> m_events;
};

} // namespace kv
