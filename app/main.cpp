#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/a11y/AtspiBridge.h"
#include "platform/backend/factory/OpenDisplay.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/BitmapScaling.h"
#include "platform/gfx/FontLibrary.h"
#include "platform/wm/Application.h"
#include "resources/Resources.h"
#include "ui/Unit1.h"

namespace {

const char kHelp[] =
    "Usage: comandos [--help | --version]\n"
    "Shows the Comandos window on the Wayland compositor that $WAYLAND_DISPLAY names, else on\n"
    "the X display that $DISPLAY names; $COMANDOS_BACKEND (wayland or x11) chooses one alone.\n"
    "The layout of its menu bar and toolbar is kept in Actions.conf in the current directory.\n"
    "Other arguments are ignored.\n";

// "MAINICON" at the sizes taskbars, title bars and switchers show, so that no manager has to
// scale it (most would blur it).
std::vector<gfx::Bitmap> ProgramIcon() {
  std::vector<gfx::Bitmap> pictures;
  for (const resources::IconImage& image : resources::FindIcon("MAINICON")) {
    gfx::Bitmap& picture = pictures.emplace_back(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        picture.Set(x, y, image.pixels[static_cast<std::size_t>(y) * image.width + x]);
  }
  std::vector<gfx::Bitmap> icon;
  if (pictures.empty()) return icon;
  for (const int size : {16, 32, 48, 64}) icon.push_back(gfx::IconAtSize(pictures, size));
  return icon;
}

// The window's font preloaded, and the preload over however main ends: exit's handlers free what
// HarfBuzz made on its thread.
class FontPreload {
 public:
  FontPreload() { gfx::FontLibrary::Instance().Preload(gfx::Font{}); }
  ~FontPreload() { gfx::FontLibrary::Instance().AwaitPreload(); }
  FontPreload(const FontPreload&) = delete;
  FontPreload& operator=(const FontPreload&) = delete;
};

}  // namespace

// The program takes no arguments but the two every command answers, and ignores the rest;
// argv[0] gives only the application's title.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("comandos " COMANDOS_VERSION);
      return 0;
    }
  }
  // What start-up frees (a layout file's tree once it is read) serves what it makes next (the
  // bars' controls) instead of going back to the system and being faulted in again page by
  // page, and large lists come from the same heap: a start with a big layout saves its pages so.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  // The window's font is found and opened, and the icon scaled to its sizes, while the display
  // opens: each takes about as long.
  const FontPreload fonts;
  std::future<std::vector<gfx::Bitmap>> icon =
      std::async(std::launch::async | std::launch::deferred, ProgramIcon);
  std::unique_ptr<backend::Backend> display;
  try {
    display = backend::OpenDisplay();
  } catch (const backend::EUnsupportedDisplay& e) {
    std::fprintf(stderr, "comandos: %s\n", e.what());
    // The program's own box is drawn in colours this screen cannot take; the server's plain
    // one shows anywhere.
    backend::ShowPlainBox("Comandos",
                          std::string("Comandos cannot start on this display:\n") + e.what() + ".");
    return 1;
  } catch (const std::exception& e) {
    // Without a display no box can show; one line on standard error says all there is.
    std::fprintf(stderr, "comandos: %s\n", e.what());
    return 1;
  }
  TApplication app(*display, argc > 0 ? argv[0] : "comandos");
  try {
    app.CreateForm(Form1);
    // Its native window is made only now that it is the main window, so that it is made as
    // one: on the taskbar, with the program's icon.
    Form1->HandleNeeded();
    display->SetIcon(Form1->Handle(), icon.get());
  } catch (const std::exception& e) {
    return ShowLastResortError(e);
  }
  // Screen readers find the program once its first frame is out, if the desktop has them.
  a11y::AtspiBridge accessibility(app);
  return app.Run();
}
