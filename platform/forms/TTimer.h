// A timer component. A system timer runs while the component is enabled, its interval is not 0
// and a handler is bound; every change of the three restarts it. Ticks are delivered only while a
// message loop runs, and several missed periods give one tick.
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
    const TNotifyEvent& OnTimer() const { return m_onTimer; }
    void SetOnTimer(TNotifyEvent handler);

    bool Running() const { return m_running; }
    // The loop's side: when the next tick is due, and delivering it.
    std::int64_t NextTickMs() const { return m_nextTickMs; }
    void Tick(std::int64_t nowMs);

    bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context) override;

private:
    void UpdateTimer();

    bool m_enabled = true;
    unsigned m_interval = 1000;
    TNotifyEvent m_onTimer;
    bool m_running = false;
    std::int64_t m_nextTickMs = 0;
};

} // namespace kv
