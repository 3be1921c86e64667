// The scripted user at a desktop, for runs with nobody in front of the screen: a backend that
// passes everything on to the desktop behind it and, once each delay is over, answers the boxes
// and clicks the close box of a window left standing through the desktop's two verbs. The same
// for every desktop (headless, Qt, Win32, the browser); ScriptedUser.h holds the choices.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/services/ScriptedUser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kv {

class ScriptedBackend : public Backend {
public:
    ScriptedBackend(std::unique_ptr<Backend> desktop, ScriptedUser user);

    // The desktop the user acts on, for tests that look at its native windows.
    Backend& Desktop() { return *m_desktop; }

    std::int64_t NowMs() override { return m_desktop->NowMs(); }
    void WaitUntil(std::int64_t deadlineMs) override;
    std::vector<BackendEvent> TakeEvents() override;
    void SetSystemLoopHandler(std::function<void()> handler) override
    {
        m_desktop->SetSystemLoopHandler(std::move(handler));
    }

    ScreenSize PrimaryScreenSize() override { return m_desktop->PrimaryScreenSize(); }

    WindowId CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight) override;
    void DestroyNativeWindow(WindowId window) override;
    FrameMargins WindowFrameMargins(WindowId window) override
    {
        return m_desktop->WindowFrameMargins(window);
    }
    void MoveWindow(WindowId window, int left, int top) override { m_desktop->MoveWindow(window, left, top); }
    void SetClientSize(WindowId window, int width, int height) override
    {
        m_desktop->SetClientSize(window, width, height);
    }
    void SetWindowVisible(WindowId window, bool visible) override;
    void PresentClient(WindowId window, const PixelView& pixels) override
    {
        m_desktop->PresentClient(window, pixels);
    }

    BoxId OpenBox(const BoxRequest& request) override;
    void PressBoxButton(BoxId box, std::optional<std::size_t> button) override
    {
        m_desktop->PressBoxButton(box, button);
    }
    void ClickCloseBox(WindowId window) override { m_desktop->ClickCloseBox(window); }

    void Beep(unsigned type) override { m_desktop->Beep(type); }
    bool OpenAddress(const std::string& address, const std::string& localFile) override
    {
        return m_desktop->OpenAddress(address, localFile);
    }
    void OfferSavedFile(const std::string& path) override { m_desktop->OfferSavedFile(path); }
    void PauseInLongWork() override { m_desktop->PauseInLongWork(); }

private:
    // What the user does once its time has come: press a box, or (no box) click the close box
    // of the window left standing at that moment.
    struct Action {
        std::int64_t dueMs;
        std::optional<BoxId> box;
        ScriptedPress press;
        bool atSetTime = false; // the close-box click of the script's own time, kept until due
    };

    void ArmCloseBoxClick(std::int64_t deadlineMs);
    void RunDueActions();
    std::int64_t NextActionMs() const;
    void CollectDesktopEvents();

    std::unique_ptr<Backend> m_desktop;
    ScriptedUser m_user;
    std::vector<Action> m_actions;
    std::vector<BoxId> m_openBoxes;
    std::vector<std::pair<WindowId, bool>> m_windows; // with whether it is shown, oldest first
    // Close-box clicks in a row while the program waited for nothing; reset by anything else.
    int m_idleClicks = 0;
    std::vector<BackendEvent> m_events;
};

} // namespace kv
