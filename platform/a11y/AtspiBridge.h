#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/a11y/AccessibleTree.h"
#include "platform/core/Registration.h"

class TApplication;
struct sd_bus;
struct sd_bus_slot;

namespace backend {
class Backend;
}

namespace a11y {

// Where the desktop's accessibility bus is, as desktops announce it: $AT_SPI_BUS_ADDRESS, the
// display's AT_SPI_BUS property, else the session bus's org.a11y.Bus (never started just for
// us: no bus running means none is announced). Empty when none is; without a session bus no
// connection is made to ask.
std::string FindAccessibilityBus(backend::Backend& backend);

// The program on the accessibility bus (AT-SPI 2 over D-Bus): the application object, its
// windows and their controls with the Accessible, Application, Action and Component
// interfaces, registered with the registry, and the events of their changes. The bus's
// descriptor joins the loop's wait; calls are answered in the idle pass.
//
// Made once the first frame is out. Without an accessibility bus it does nothing more: no
// connection, no hooks in the controls, no idle work.
class AtspiBridge {
 public:
  explicit AtspiBridge(TApplication& app);
  ~AtspiBridge();
  AtspiBridge(const AtspiBridge&) = delete;
  AtspiBridge& operator=(const AtspiBridge&) = delete;

  // Connected to the accessibility bus and registered (or registering).
  bool Active() const { return bus_ != nullptr; }

 private:
  struct Interfaces;

  void Start();
  bool Connect(const std::string& address);
  void Stop();
  void Pump();
  void TellChanges();
  void Emit(const TreeEvent& e);

  TApplication& app_;
  Registration startHandler_;
  Registration pumpHandler_;
  sd_bus* bus_ = nullptr;
  std::vector<sd_bus_slot*> slots_;
  std::unique_ptr<AccessibleTree> tree_;
  std::string uniqueName_;
  std::string desktopName_;  // the registry's root, our root's parent
  std::string desktopPath_;
  int applicationId_ = 0;
  std::vector<TreeEvent> events_;
};

}  // namespace a11y
