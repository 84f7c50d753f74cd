#include "platform/wm/Timer.h"

#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"

COMANDOS_REGISTER_COMPONENT(TTimer, TComponent, [](PropertyTable<TTimer>& p) {
  p.Boolean("Enabled", true, &TTimer::Enabled, &TTimer::SetEnabled);
  p.Integer("Interval", 1000, &TTimer::Interval, &TTimer::SetInterval);
  p.Event("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
})

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

void TTimer::SetInterval(int v) {
  if (interval_ == v) return;
  interval_ = v;
  UpdateTimer();
}

void TTimer::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent v) {
  onTimer_ = std::move(v);
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  timer_.Reset();
  // A timer runs only when it has something to do; one being read starts once it is loaded.
  if (!Application || !enabled_ || interval_ <= 0 || !onTimer_ || IsLoading()) return;
  timer_ = Application->Timers().Start(interval_, [this] { onTimer_(this); });
}
