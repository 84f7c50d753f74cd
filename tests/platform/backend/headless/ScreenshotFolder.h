#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// Where a test saves the screens it takes: the folder COMANDOS_SCREENSHOTS names, to be looked at,
// or else a fresh folder of the test's own, removed with what is in it afterwards. Never a fixed
// name in the shared temporary folder, which a parallel run would share and another user could
// have planted as a link.
class ScreenshotFolder {
 public:
  ScreenshotFolder() {
    if (const char* chosen = std::getenv("COMANDOS_SCREENSHOTS")) {
      path_ = chosen;
      return;
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "comandos-screens-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw std::filesystem::filesystem_error("cannot make a folder for the screenshots",
                                              std::error_code(errno, std::generic_category()));
    path_ = pattern;
    owned_ = true;
  }
  ~ScreenshotFolder() {
    std::error_code error;
    if (owned_) std::filesystem::remove_all(path_, error);
  }
  ScreenshotFolder(const ScreenshotFolder&) = delete;
  ScreenshotFolder& operator=(const ScreenshotFolder&) = delete;

  // The file of the screenshot called name.
  std::string File(std::string_view name) const {
    return (path_ / (std::string(name) + ".png")).string();
  }

 private:
  std::filesystem::path path_;
  bool owned_ = false;
};
