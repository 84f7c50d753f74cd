/*
 * Shows a modal text box with nothing but core Xlib calls, over a connection of its own that is
 * opened and closed within the one call. The text is split and measured first, and the window's
 * size and the button's rectangle follow from that and stay fixed. The loop then blocks on events,
 * repainting from those same values on exposure, until a key, a click or a close request sets the
 * flag that ends it.
 */
#include "platform/backend/x11/PlainMessageBox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace backend {

namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;

// Empty lines in the middle are kept and take up a row, but a final '\n' adds none: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::erase(line, '\r');
    lines.push_back(line);
  }
  return lines;
}

int TextWidth(XFontStruct* font, const std::string& s) {
  return XTextWidth(font, s.data(), static_cast<int>(s.size()));
}

}  // namespace

void ShowPlainMessageBox(const std::string& displayName, const std::string& title,
                         const std::string& text) {
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!display) return;
  XFontStruct* font = XLoadQueryFont(display, "fixed");
  if (!font) {
    XCloseDisplay(display);
    return;
  }
  const int screen = DefaultScreen(display);
  const unsigned long black = BlackPixel(display, screen);
  const unsigned long white = WhitePixel(display, screen);
  const std::vector<std::string> lines = Lines(text);
  const int lineHeight = font->ascent + font->descent;
  // Starting from the button's width keeps a short or empty text from making the box narrower than
  // its button.
  int textWidth = kButtonWidth;
  for (const std::string& line : lines) textWidth = std::max(textWidth, TextWidth(font, line));
  const int buttonHeight = lineHeight + 10;
  const int width = std::min(textWidth + 2 * kMargin, DisplayWidth(display, screen));
  // Three margins: above the text, between text and button, and below the button. With a line
  // height of 13 and three lines, 39 + 23 + 48 = 110.
  const int height =
      std::min(static_cast<int>(lines.size()) * lineHeight + buttonHeight + 3 * kMargin,
               DisplayHeight(display, screen));
  // Placed up from the bottom edge, so the button keeps its margin there even when the height was
  // cut to the screen's.
  const XRectangle button{static_cast<short>((width - kButtonWidth) / 2),
                          static_cast<short>(height - kMargin - buttonHeight),
                          static_cast<unsigned short>(kButtonWidth),
                          static_cast<unsigned short>(buttonHeight)};

  const Window window = XCreateSimpleWindow(
      display, RootWindow(display, screen), (DisplayWidth(display, screen) - width) / 2,
      (DisplayHeight(display, screen) - height) / 2, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 1, black, white);
  XStoreName(display, window, title.c_str());
  XClassHint classHint{const_cast<char*>("comandos"), const_cast<char*>("Comandos")};
  XSetClassHint(display, window, &classHint);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // Having asked for this protocol, the box gets a message when the user closes it; otherwise a
  // manager would typically cut the connection.
  XSetWMProtocols(display, window, &deleteWindow, 1);
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  XSizeHints* hints = XAllocSizeHints();
  // Equal minimum and maximum ask the manager for a fixed size, since the layout is never computed
  // again.
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = width;
  hints->min_height = hints->max_height = height;
  XSetWMNormalHints(display, window, hints);
  XFree(hints);
  // Selected before mapping, or the first Expose could be missed and the box stay blank.
  XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
  XGCValues values{};
  values.foreground = black;
  values.background = white;
  values.font = font->fid;
  GC gc = XCreateGC(display, window, GCForeground | GCBackground | GCFont, &values);
  XMapRaised(display, window);

  for (bool done = false; !done;) {
    XEvent e;
    XNextEvent(display, &e);
    switch (e.type) {
      case Expose: {
        // More exposures of this batch follow; the last one repaints everything.
        if (e.xexpose.count > 0) break;
        // XDrawString takes the baseline, hence the ascent below the margin.
        int y = kMargin + font->ascent;
        for (const std::string& line : lines) {
          XDrawString(display, window, gc, kMargin, y, line.data(), static_cast<int>(line.size()));
          y += lineHeight;
        }
        // XDrawRectangle covers one pixel more than the size given, so 79 outlines the 80 columns
        // that the click test accepts.
        XDrawRectangle(display, window, gc, button.x, button.y, button.width - 1u,
                       button.height - 1u);
        const std::string ok = "OK";
        XDrawString(display, window, gc, button.x + (button.width - TextWidth(font, ok)) / 2,
                    button.y + (button.height - lineHeight) / 2 + font->ascent, ok.data(),
                    static_cast<int>(ok.size()));
        break;
      }
      case KeyPress: {
        // Index 0 is the unshifted symbol, so modifiers make no difference.
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        done = key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape;
        break;
      }
      case ButtonRelease:
        // The release decides: a press on the button that is dragged off it before letting go does
        // not close the box.
        done = e.xbutton.button == Button1 && e.xbutton.x >= button.x &&
               e.xbutton.x < button.x + button.width && e.xbutton.y >= button.y &&
               e.xbutton.y < button.y + button.height;
        break;
      case ClientMessage:
        done = static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow;
        break;
      default:
        break;
    }
  }
  XFreeGC(display, gc);
  XFreeFont(display, font);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace backend
