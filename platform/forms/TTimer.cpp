// The timer component and its system timer.
#include "platform/forms/TTimer.h"

#include "platform/forms/TApplication.h"

namespace kv {

// Keeps the timer's registration with the application in step with its enabled flag and interval.
// The constructor and both setters end in UpdateTimer, and m_running records whether a
// registration stands. Tick schedules the next period before it calls the handler.
TTimer::TTimer(TComponent* owner)
    : TComponent(owner)
{
    UpdateTimer();
}

TTimer::~TTimer()
{
    if (m_running)
        Application->UnregisterTimer(this);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    // An interval of 0 stops the timer even while it is enabled.
    const bool shouldRun = m_enabled && m_interval != 0;
    if (m_running)
        Application->UnregisterTimer(this);
    m_running = shouldRun;
    if (m_running) {
        // The wait starts afresh: setting 500 at time 1200 makes the next tick due at 1700,
        // whatever remained before.
        m_nextTickMs = Application->NowMs() + m_interval;
        Application->RegisterTimer(this);
    }
}

void TTimer::Tick(std::int64_t nowMs)
{
    // Missed periods are not made up: the next tick is a whole interval after this one.
    m_nextTickMs = nowMs + m_interval;
    // Called last, so a handler that changes the interval has its new due time kept.
    if (OnTimer)
        OnTimer(this);
}

bool TTimer::SetDescribedProperty(
    std::string_view name, const DescribedValue& value, DescriptionContext& context)
{
    using Kind = DescribedValue::Kind;
    if (name == "Interval" && value.kind == Kind::Integer) {
        SetInterval(unsigned(value.integer));
        return true;
    }
    if (name == "Enabled" && value.kind == Kind::Identifier) {
        SetEnabled(value.text == "True");
        return true;
    }
    if (name == "OnTimer" && value.kind == Kind::Identifier) {
        OnTimer = context.Method(value.text);
        return true;
    }
    return TComponent::SetDescribedProperty(name, value, context);
}

} // namespace kv
