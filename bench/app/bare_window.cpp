// The reference for the start-up benchmark: the least an X program does to show one window
// filling the screen with the colours of another program's first frame. Maps the window, waits
// until it is exposed, fills each rectangle its arguments name (LEFT,TOP,WIDTH,HEIGHT,RRGGBB, in
// the order given), and stays until it is told to end.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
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
  for (int i = 1; i < argc; ++i) {
    int left = 0, top = 0;
    unsigned w = 0, h = 0;
    unsigned long colour = 0;
    if (std::sscanf(argv[i], "%d,%d,%u,%u,%lx", &left, &top, &w, &h, &colour) != 5) return 2;
    XSetForeground(display, gc, colour);
    XFillRectangle(display, window, gc, left, top, w, h);
  }
  XFlush(display);
  pause();  // until a signal ends it
  return 0;
}
