#include "platform/backend/x11/XftDpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <charconv>
#include <mutex>
#include <string>

namespace backend {

namespace {

// Outside this range a value is a typo, not a screen.
constexpr double kMinDpi = 48;
constexpr double kMaxDpi = 480;

std::optional<int> Usable(double dpi) {
  if (!(dpi >= kMinDpi && dpi <= kMaxDpi)) return std::nullopt;
  return static_cast<int>(dpi + 0.5);
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// The XSETTINGS property, read with every length checked against what is left.
class SettingsReader {
 public:
  explicit SettingsReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Skip(std::size_t n) {
    if (n > bytes_.size() - at_) return false;
    at_ += n;
    return true;
  }
  bool Pad() { return Skip((4 - at_ % 4) % 4); }
  bool Card8(std::uint8_t& v) {
    if (at_ >= bytes_.size()) return false;
    v = bytes_[at_++];
    return true;
  }
  bool Card16(std::uint32_t& v) { return Number(2, v); }
  bool Card32(std::uint32_t& v) { return Number(4, v); }
  bool Text(std::size_t n, std::string_view& v) {
    if (n > bytes_.size() - at_) return false;
    v = {reinterpret_cast<const char*>(bytes_.data() + at_), n};
    at_ += n;
    return true;
  }
  std::size_t Left() const { return bytes_.size() - at_; }
  void SetBigEndian(bool big) { big_ = big; }

 private:
  bool Number(std::size_t n, std::uint32_t& v) {
    if (n > bytes_.size() - at_) return false;
    v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t byte = bytes_[at_ + (big_ ? i : n - 1 - i)];
      v = v << 8 | byte;
    }
    at_ += n;
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool big_ = false;
};

enum SettingType : std::uint8_t { kInteger = 0, kString = 1, kColor = 2 };

// Whether the resources could hold a line that Xft.dpi resolves to: one whose name's last
// component is "dpi", its class "Dpi" or the wildcard "?" (lines continued on the next, and
// other files named, are left to the resource manager). Most desktops' resources say nothing
// of it, and the first database the resource manager makes loads Xlib's locale tables, a good
// part of a millisecond.
bool MayNameTheResolution(std::string_view resources) {
  for (std::string_view token : {"dpi", "Dpi", "?", "\\\n", "include"})
    if (resources.find(token) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::optional<int> XftDpi(std::string_view resources) {
  if (!MayNameTheResolution(resources)) return std::nullopt;
  static std::once_flag initialized;
  std::call_once(initialized, [] { XrmInitialize(); });
  const std::string text(resources);  // the resource manager wants it ended by a NUL
  XrmDatabase database = XrmGetStringDatabase(text.c_str());
  if (!database) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  std::optional<int> dpi;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const std::string_view found = TrimBlanks(value.addr);
    double parsed = 0;
    const auto [rest, error] = std::from_chars(found.data(), found.data() + found.size(), parsed);
    if (error == std::errc{} && rest == found.data() + found.size()) dpi = Usable(parsed);
  }
  XrmDestroyDatabase(database);
  return dpi;
}

std::optional<int> XSettingsDpi(std::span<const std::uint8_t> settings) {
  SettingsReader in(settings);
  std::uint8_t order = 0;
  std::uint32_t serial = 0;
  std::uint32_t count = 0;
  if (!in.Card8(order) || order > 1) return std::nullopt;
  in.SetBigEndian(order == MSBFirst);
  if (!in.Skip(3) || !in.Card32(serial) || !in.Card32(count)) return std::nullopt;
  // Each setting takes at least 12 bytes: a count beyond what is left is a lie, and reading
  // stops where the bytes do.
  std::optional<int> dpi;
  for (std::uint32_t i = 0; i < count && in.Left() >= 12; ++i) {
    std::uint8_t type = 0;
    std::uint32_t nameLength = 0;
    std::string_view name;
    if (!in.Card8(type) || !in.Skip(1) || !in.Card16(nameLength) || !in.Text(nameLength, name) ||
        !in.Pad() || !in.Card32(serial)) {
      return std::nullopt;
    }
    std::uint32_t value = 0;
    switch (type) {
      case kInteger:
        if (!in.Card32(value)) return std::nullopt;
        // In 1024ths of a dot per inch; -1 asks for the default.
        if (name == "Xft/DPI" && static_cast<std::int32_t>(value) > 0) {
          dpi = Usable(static_cast<std::int32_t>(value) / 1024.0);
        }
        break;
      case kString:
        if (!in.Card32(value) || !in.Skip(value) || !in.Pad()) return std::nullopt;
        break;
      case kColor:
        if (!in.Skip(8)) return std::nullopt;
        break;
      default:
        return std::nullopt;  // a type we cannot step over
    }
  }
  return dpi;
}

}  // namespace backend
