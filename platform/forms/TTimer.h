// A timer component. Its system timer runs while the component is enabled and its interval is
// not 0; every change of the two restarts it. It ticks only while a handler is bound: without one
// the period runs on unseen, and a handler bound later gets the period's tick. Ticks are
// delivered only while a message loop runs, and several missed periods give one tick.
#pragma once

#include "platform/forms/TComponent.h"

#include <cstdint>

namespace kv {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return m_interval; }
    void SetInterval(unsigned milliseconds);

    TNotifyEvent OnTimer;

    // Whether the timer ticks: its system timer runs and a handler is bound.
    bool Running() const { return m_running && OnTimer; }
    // The loop's side: when the next tick is due (only while Running), and delivering it.
    std::int64_t NextTickMs() const { return m_nextTickMs; }
    void Tick(std::int64_t nowMs);

    bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context) override;

private:
    void UpdateTimer();

    bool m_enabled = true;
    unsigned m_interval = 1000;
    bool m_running = false; // the system timer, registered with the application
    std::int64_t m_nextTickMs = 0;
};

} // namespace kv
