// The application object: the program's message loop, its timers, nested loops for modal boxes,
// the error box, and the main form. The backend only waits and delivers events; everything
// else happens here, the same on every backend.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/runtime/RunServices.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Exception;
class TForm;
class TTimer;

class TApplication {
public:
    TApplication();
    ~TApplication();

    // Chooses and starts the backend (KELVANE_BACKEND) unless one was given with UseBackend.
    // Raises when the chosen desktop backend cannot start.
    void Initialize();
    // For tests and embedders: run on this backend.
    void UseBackend(std::unique_ptr<Backend> backend);
    Backend& GetBackend();
    bool Initialized() const { return m_backend != nullptr; }

    const std::string& Title() const { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }

    // Creates the form: construction, then its creation event (an exception there is shown and
    // construction completes), then the first form becomes the main form. `reference` is set
    // as soon as the object exists and back to null when construction fails.
    template <class Form> void CreateForm(Form*& reference)
    {
        // Storage first, so that code in the constructor can already reach the form through
        // `reference`.
        std::allocator<Form> allocator;
        Form* const storage = allocator.allocate(1);
        reference = storage;
        try {
            std::construct_at(storage, nullptr);
        } catch (...) {
            allocator.deallocate(storage, 1);
            reference = nullptr;
            throw;
        }
        // Reading the form's description and its creation event are each a good part of a
        // start: the page may get its thread in between.
        PauseInLongWork();
        AdoptForm(std::unique_ptr<TForm>(storage));
    }
    TForm* MainForm() const { return m_mainForm; }

    // Whether Run shows the main form first (on by default). A program that shows its window
    // itself, once it is ready, turns it off.
    bool ShowMainForm() const { return m_showMainForm; }
    void SetShowMainForm(bool show) { m_showMainForm = show; }
    // Shows the main form (see ShowMainForm) and runs the loop until Terminate.
    void Run();
    void Terminate() { m_terminated = true; }
    bool Terminated() const { return m_terminated; }

    // Runs the loop (events, timer ticks, painting, waiting) until `done` holds.
    void ProcessMessagesUntil(const std::function<bool()>& done);
    // Opens a modal box and runs a nested loop until it is answered; returns the answer.
    int ShowModalBox(const BoxRequest& request);

    // The error box for whatever left a handler; EAbort is dropped silently.
    void HandleException(const std::exception_ptr& exception);
    void ShowException(const Exception& exception);
    // Runs a handler the way the loop dispatches: what it raises goes to HandleException.
    void Dispatch(const std::function<void()>& handler);

    std::int64_t NowMs();
    void RegisterTimer(TTimer* timer);
    void UnregisterTimer(TTimer* timer);
    void RegisterForm(TForm* form);
    void UnregisterForm(TForm* form);

    // Frees the forms, records the exit and returns the exit status: 0, or 1 when an error box
    // was shown during the run.
    int Shutdown();
    bool ErrorShown() const { return m_errorShown; }

private:
    // What the layers below tell this run and ask of it (RunServices.h): handed down while the
    // backend runs.
    class Services final : public RunServices {
    public:
        explicit Services(TApplication& application)
            : m_application(application)
        {
        }
        void FileWritten(const std::string& path, std::uintmax_t bytes) override;
        void FontOpened(const std::string& path) override;
        void PauseInLongWork() override;

    private:
        TApplication& m_application;
    };

    void AdoptForm(std::unique_ptr<TForm> form);
    void HandleBackendEvents();
    void RunInsideSystemLoop();
    TForm* FormOfWindow(WindowId window) const;
    bool DispatchDueTimer();
    void RepaintForms();
    std::int64_t NextTimerDeadline() const;

    std::unique_ptr<Backend> m_backend;
    std::string m_title;
    std::vector<std::unique_ptr<TForm>> m_ownedForms;
    std::vector<TForm*> m_forms;
    std::vector<TTimer*> m_timers;
    // Events taken from the backend and not yet handled. A handler may run a nested loop, which
    // goes on with this queue, so events are handled in order whichever loop takes them.
    std::deque<BackendEvent> m_events;
    std::map<BoxId, int> m_answers; // answers that arrived for boxes still waiting in a nested loop
    TForm* m_mainForm = nullptr;
    bool m_showMainForm = true;
    bool m_terminated = false;
    bool m_errorShown = false;
    Services m_services {*this};
};

extern TApplication* Application;

} // namespace kv
