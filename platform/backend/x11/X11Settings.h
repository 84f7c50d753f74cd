#pragma once

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace backend {

// The desktop's screen resolution and its changes while we run: "Xft.dpi" in the X resources
// (the root's RESOURCE_MANAGER), overridden by "Xft/DPI" of an XSETTINGS manager when one runs.
// The manager is another client: its window may vanish at any moment, and its property is read
// bounded and parsed defensively.
class X11Settings {
 public:
  // root selects PropertyChangeMask and StructureNotifyMask (the back end's doing), so that
  // resource changes and a new settings manager's announcement arrive. resources: what Xlib
  // received on connecting, current enough to start with.
  X11Settings(_XDisplay* display, int screen, const char* resources);
  // The atoms it interns: the back end asks for them with its own, so that they are in Xlib's
  // cache here and cost no round trip of their own.
  static std::vector<std::string> AtomNames(int screen);
  X11Settings(const X11Settings&) = delete;
  X11Settings& operator=(const X11Settings&) = delete;

  int Dpi();

  // Handles the event when it concerns the desktop's settings (true then); changed tells
  // whether the resolution changed.
  bool HandleEvent(const _XEvent& event, bool& changed);

 private:
  void FindManager();
  // The settings manager found, or None.
  void TakeManager(unsigned long manager);
  // The answer to the question the constructor asked, once.
  void TakeAnswer();
  void ReadResources();
  void ReadManagerSettings();

  _XDisplay* display_;
  unsigned long root_;
  unsigned long resourceManager_, selection_, settingsProperty_, managerMessage_;
  unsigned long manager_ = 0;              // the settings manager's window, 0 when none runs
  std::optional<unsigned> ownerQuestion_;  // its number, until TakeAnswer reads the answer
  std::optional<int> resourceDpi_;
  std::optional<int> managerDpi_;
};

}  // namespace backend
