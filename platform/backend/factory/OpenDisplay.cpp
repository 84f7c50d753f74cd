#include "platform/backend/factory/OpenDisplay.h"

#include <cstdlib>
#include <exception>
#include <string_view>

#include "platform/backend/factory/WaylandModuleLoader.h"
#include "platform/backend/x11/PlainMessageBox.h"
#include "platform/backend/x11/X11Backend.h"

namespace backend {
namespace {

struct Choice {
  std::string_view name;  // as $COMANDOS_BACKEND names it
  bool (*announced)();    // whether the session offers this display: one it does not is not tried
  std::unique_ptr<Backend> (*open)();
};

template <typename T>
std::unique_ptr<Backend> Open() {
  return std::make_unique<T>();
}

bool Always() {
  return true;
}

// In the order they are tried: a Wayland session's own compositor first, as every Wayland
// program does, then X. X11 comes last and is always tried: its reason for not opening names the
// display $DISPLAY asked for, which is what a user can act on when none opens. The Wayland back
// end is a module loaded only when a session is announced, so that a start on X neither maps its
// libraries nor fails a connection first.
constexpr Choice kChoices[] = {
    {"wayland", WaylandSessionAnnounced, OpenWaylandModule},
    {"x11", Always, Open<X11Backend>},
};

std::string KnownNames() {
  std::string names;
  for (const Choice& choice : kChoices)
    names += (names.empty() ? "" : ", ") + std::string(choice.name);
  return names;
}

std::unique_ptr<Backend> OpenNamed(std::string_view name) {
  for (const Choice& choice : kChoices)
    if (choice.name == name) return choice.open();
  throw Exception("COMANDOS_BACKEND names no back end of this program: \"" + std::string(name) +
                  "\" (it has " + KnownNames() + ")");
}

}  // namespace

std::unique_ptr<Backend> OpenDisplay() {
  if (const char* forced = std::getenv("COMANDOS_BACKEND"); forced && *forced)
    return OpenNamed(forced);
  std::exception_ptr lastFailure;
  for (const Choice& choice : kChoices) {
    if (!choice.announced()) continue;
    try {
      return choice.open();
    } catch (const std::exception&) {
      lastFailure = std::current_exception();
    }
  }
  std::rethrow_exception(lastFailure);
}

void ShowPlainBox(const std::string& title, const std::string& text) {
  // Only an X server can be there and yet refuse our drawing.
  ShowPlainMessageBox("", title, text);
}

}  // namespace backend
