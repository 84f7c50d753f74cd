#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/wm/TimerService.h"

// A component that fires OnTimer every Interval milliseconds while Enabled.
class TTimer : public TComponent {
  COMANDOS_CLASS(TTimer, TComponent)
 public:
  explicit TTimer(TComponent* owner);

  int Interval() const { return interval_; }
  void SetInterval(int v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent v);

  void Loaded() override;

 private:
  void UpdateTimer();

  int interval_ = 1000;
  bool enabled_ = true;
  TNotifyEvent onTimer_;
  Registration timer_;
};
