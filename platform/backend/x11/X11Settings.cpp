#include "platform/backend/x11/X11Settings.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/backend/x11/XftDpi.h"

namespace backend {

namespace {

constexpr int kDefaultDpi = 96;
// Far more than any desktop's resources or settings; the rest is not read.
constexpr long kMaxPropertyLongs = 1 << 16;

}  // namespace

X11Settings::X11Settings(Display* display, int screen, const char* resources)
    : display_(display), root_(RootWindow(display, screen)) {
  const std::vector<std::string> names = AtomNames(screen);
  std::vector<char*> list;
  for (const std::string& name : names) list.push_back(const_cast<char*>(name.c_str()));
  std::vector<Atom> atoms(list.size());
  XInternAtoms(display_, list.data(), static_cast<int>(list.size()), False, atoms.data());
  resourceManager_ = atoms[0];
  selection_ = atoms[1];
  settingsProperty_ = atoms[2];
  managerMessage_ = atoms[3];
  resourceDpi_ = XftDpi(resources ? resources : "");
  // Who runs the settings is asked now and the answer read when first needed, by which time it
  // has come: start-up takes no round trip of its own for it.
  ownerQuestion_ = xcb_get_selection_owner(XGetXCBConnection(display_), selection_).sequence;
  XFlush(display_);  // Xlib takes the connection back: its request numbers stay true
}

std::vector<std::string> X11Settings::AtomNames(int screen) {
  return {"RESOURCE_MANAGER", "_XSETTINGS_S" + std::to_string(screen), "_XSETTINGS_SETTINGS",
          "MANAGER"};
}

int X11Settings::Dpi() {
  TakeAnswer();
  return managerDpi_.value_or(resourceDpi_.value_or(kDefaultDpi));
}

void X11Settings::TakeAnswer() {
  if (!ownerQuestion_) return;
  const xcb_get_selection_owner_cookie_t question{*ownerQuestion_};
  ownerQuestion_.reset();
  xcb_get_selection_owner_reply_t* answer =
      xcb_get_selection_owner_reply(XGetXCBConnection(display_), question, nullptr);
  TakeManager(answer ? answer->owner : None);
  std::free(answer);
}

bool X11Settings::HandleEvent(const XEvent& event, bool& changed) {
  const int before = Dpi();
  if (event.xany.window == root_) {
    if (event.type == PropertyNotify && event.xproperty.atom == resourceManager_) {
      ReadResources();
    } else if (event.type == ClientMessage && event.xclient.message_type == managerMessage_ &&
               static_cast<Atom>(event.xclient.data.l[1]) == selection_) {
      FindManager();  // a settings manager has started
    } else {
      return false;
    }
  } else if (manager_ != 0 && event.xany.window == manager_) {
    if (event.type == PropertyNotify && event.xproperty.atom == settingsProperty_) {
      ReadManagerSettings();
    } else if (event.type == DestroyNotify) {
      FindManager();  // perhaps another has taken over already
    }
  } else {
    return false;
  }
  changed = Dpi() != before;
  return true;
}

void X11Settings::FindManager() {
  TakeManager(XGetSelectionOwner(display_, selection_));
}

void X11Settings::TakeManager(unsigned long manager) {
  manager_ = manager;
  managerDpi_.reset();
  if (manager_ == None) return;
  // Its changes and its end come to us from now on; should it have gone already, the request
  // fails harmlessly and so does the read.
  XSelectInput(display_, manager_, StructureNotifyMask | PropertyChangeMask);
  ReadManagerSettings();
}

void X11Settings::ReadResources() {
  // The root property itself: the copy Xlib took at connection time does not follow changes.
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  resourceDpi_.reset();
  if (XGetWindowProperty(display_, root_, resourceManager_, 0, kMaxPropertyLongs, False, XA_STRING,
                         &type, &format, &items, &after, &data) == Success &&
      data) {
    if (format == 8) resourceDpi_ = XftDpi({reinterpret_cast<const char*>(data), items});
    XFree(data);
  }
}

void X11Settings::ReadManagerSettings() {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  managerDpi_.reset();
  if (XGetWindowProperty(display_, manager_, settingsProperty_, 0, kMaxPropertyLongs, False,
                         settingsProperty_, &type, &format, &items, &after, &data) == Success &&
      data) {
    if (format == 8 && type == settingsProperty_) {
      managerDpi_ = XSettingsDpi(std::span<const std::uint8_t>(data, items));
    }
    XFree(data);
  }
}

}  // namespace backend
