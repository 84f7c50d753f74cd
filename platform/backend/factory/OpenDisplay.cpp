#include "platform/backend/factory/OpenDisplay.h"

#include <cstdlib>
#include <exception>
#include <string_view>

#include "platform/backend/wayland/WaylandBackend.h"
#include "platform/backend/x11/PlainMessageBox.h"
#include "platform/backend/x11/X11Backend.h"

namespace backend {
namespace {

struct Choice {
  std::string_view name;  // as $COMANDOS_BACKEND names it
  std::unique_ptr<Backend> (*open)();
};

template <typename T>
std::unique_ptr<Backend> Open() {
  return std::make_unique<T>();
}

// In the order they are tried: a Wayland session's own compositor first, as every Wayland
// program does, then X. X11 comes last: its reason for not opening names the display $DISPLAY
// asked for, which is what a user can act on when none opens.
constexpr Choice kChoices[] = {
    {"wayland", Open<WaylandBackend>},
    {"x11", Open<X11Backend>},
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
