// The message loop and the application object.
#include "platform/forms/TApplication.h"

#include "platform/forms/TForm.h"
#include "platform/forms/TTimer.h"
#include "platform/runtime/CaughtException.h"
#include "platform/runtime/ErrorText.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/StandardOutput.h"
#include "platform/runtime/Texts.h"
#include "platform/services/BackendFactory.h"
#include "platform/services/Trace.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace kv {

namespace {
TApplication theApplication;
}
TApplication* Application = &theApplication;

TApplication::TApplication() = default;
TApplication::~TApplication()
{
    // Forms hold timers that unregister here; free them while the application still stands.
    m_ownedForms.clear();
}

void TApplication::Initialize()
{
    if (!m_backend)
        UseBackend(CreateBackend());
}

void TApplication::UseBackend(std::unique_ptr<Backend> backend)
{
    m_backend = std::move(backend);
    m_terminated = false;
    m_errorShown = false;
    OpenTrace(*m_backend);
    m_backend->SetSystemLoopHandler([this] { RunInsideSystemLoop(); });
    HandDownRunServices(&m_services);
}

void TApplication::Services::FileWritten(const std::string& path, std::uintmax_t bytes)
{
    TraceEvent("file", {{"path", path}, {"bytes", (long long)bytes}});
    m_application.m_backend->OfferSavedFile(path);
}

void TApplication::Services::FontOpened(const std::string& path)
{
    TraceEvent("font", {{"path", path}});
}

void TApplication::Services::PauseInLongWork()
{
    m_application.m_backend->PauseInLongWork();
}

Backend& TApplication::GetBackend()
{
    assert(m_backend && "Application->Initialize() must run before the backend is used");
    return *m_backend;
}

std::int64_t TApplication::NowMs()
{
    return GetBackend().NowMs();
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form)
{
    TForm* created = form.get();
    m_ownedForms.push_back(std::move(form));
    // The creation event runs after the whole constructor; what it raises is shown and the
    // form is still created.
    Dispatch([created] { created->DoCreate(); });
    if (!m_mainForm)
        m_mainForm = created;
}

void TApplication::Run()
{
    if (m_mainForm && m_showMainForm)
        m_mainForm->Show();
    ProcessMessagesUntil([this] { return m_terminated; });
}

void TApplication::ProcessMessagesUntil(const std::function<bool()>& done)
{
    while (!done()) {
        HandleBackendEvents();
        if (done())
            break;
        if (DispatchDueTimer())
            continue;
        RepaintForms();
        GetBackend().WaitUntil(NextTimerDeadline());
    }
    RepaintForms();
}

void TApplication::HandleBackendEvents()
{
    auto events = GetBackend().TakeEvents();
    std::move(events.begin(), events.end(), std::back_inserter(m_events));
    // One event at a time, each taken off the queue before it is handled: a dispatch may run a
    // nested loop that handles the next ones and creates or frees forms.
    while (!m_events.empty()) {
        const BackendEvent event = m_events.front();
        m_events.pop_front();
        switch (event.kind) {
        case BackendEvent::Kind::BoxAnswered:
            m_answers[event.box] = event.result;
            break;
        case BackendEvent::Kind::CloseRequested:
            if (TForm* form = FormOfWindow(event.window))
                Dispatch([form] { form->Close(); });
            break;
        }
    }
}

// The system's own loop holds the thread (a caption held or dragged): what our loop would do
// now, without waiting, so that the slide goes on at its pace whatever the user does. A box
// opened from a tick runs its nested loop from here, inside the system's, as it would from any
// tick.
void TApplication::RunInsideSystemLoop()
{
    if (!m_backend)
        return;
    HandleBackendEvents();
    // At most one round of the timers: the system's loop needs the thread back between rounds.
    for (std::size_t round = m_timers.size(); round > 0 && DispatchDueTimer(); --round)
        HandleBackendEvents();
    RepaintForms();
}

TForm* TApplication::FormOfWindow(WindowId window) const
{
    const auto found = std::find_if(m_forms.begin(), m_forms.end(),
        [window](const TForm* form) { return form->WindowHandle() == window; });
    return found == m_forms.end() ? nullptr : *found;
}

bool TApplication::DispatchDueTimer()
{
    const std::int64_t now = NowMs();
    for (TTimer* timer : m_timers) {
        if (timer->Running() && timer->NextTickMs() <= now) {
            TraceEvent("tick");
            Dispatch([timer, now] { timer->Tick(now); });
            return true;
        }
    }
    return false;
}

std::int64_t TApplication::NextTimerDeadline() const
{
    std::int64_t deadline = -1;
    for (const TTimer* timer : m_timers)
        if (timer->Running() && (deadline < 0 || timer->NextTickMs() < deadline))
            deadline = timer->NextTickMs();
    return deadline;
}

void TApplication::RepaintForms()
{
    for (TForm* form : m_forms)
        form->PresentIfNeeded();
}

int TApplication::ShowModalBox(const BoxRequest& request)
{
    // In the console's own characters when started from one (cmd's code page 932 would garble UTF-8).
    WriteStandardError("[" + request.caption + "] " + request.text + "\n");
    const BoxId box = GetBackend().OpenBox(request);
    ProcessMessagesUntil([this, box] { return m_answers.contains(box); });
    const int result = m_answers.extract(box).mapped();
    static constexpr const char* kindNames[] = {"message", "confirm", "error"};
    TraceEvent("box",
        {{"kind", kindNames[int(request.kind)]}, {"caption", request.caption}, {"text", request.text},
            {"answer", result}});
    return result;
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

void TApplication::HandleException(const std::exception_ptr& exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const EAbort&) {
    } catch (...) {
        ShowException(CaughtException(std::current_exception()));
    }
}

void TApplication::ShowException(const Exception& exception)
{
    m_errorShown = true;
    BoxRequest request;
    request.kind = BoxKind::Error;
    request.caption = m_title;
    request.text = ErrorBoxText(exception.Message());
    request.icon = BoxIcon::Error;
    request.buttons = {{Texts::ButtonOk, 1}};
    ShowModalBox(request);
}

void TApplication::RegisterTimer(TTimer* timer)
{
    m_timers.push_back(timer);
}
void TApplication::UnregisterTimer(TTimer* timer)
{
    std::erase(m_timers, timer);
}
void TApplication::RegisterForm(TForm* form)
{
    m_forms.push_back(form);
}
void TApplication::UnregisterForm(TForm* form)
{
    std::erase(m_forms, form);
    if (m_mainForm == form)
        m_mainForm = nullptr;
}

int TApplication::Shutdown()
{
    const int code = m_errorShown ? 1 : 0;
    m_ownedForms.clear();
    if (m_backend) {
        TraceEvent("exit", {{"code", code}});
        CloseTrace();
        HandDownRunServices(nullptr);
        m_backend.reset();
    }
    m_title.clear();
    m_events.clear();
    m_answers.clear();
    m_showMainForm = true;
    m_terminated = false;
    m_errorShown = false;
    return code;
}

} // namespace kv
