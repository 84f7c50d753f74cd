// The reference for the start-up benchmark: the least an X program does to show one window
// filling the screen in one colour. Maps the window, waits until it is exposed, fills it, and
// stays until it is told to end.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const unsigned long colour = argc > 1 ? std::strtoul(argv[1], nullptr, 16) : 0x808080;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != Expose);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, colour);
  XFillRectangle(display, window, gc, 0, 0, width, height);
  XFlush(display);
  pause();  // until a signal ends it
  return 0;
}
