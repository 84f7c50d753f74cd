/*
 * Checks the two places an X11 desktop can state its DPI: the text of the X resources, read by
 * XftDpi, and the binary XSETTINGS property, read by XSettingsDpi. Each test walks a table of
 * inputs with the expected result, where std::nullopt means the input yields no usable value.
 * Malformed input sits in the same tables as good input, since both readers have to answer it with
 * a plain result.
 */
#include "platform/backend/x11/XftDpi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/platform/backend/x11/SettingsProperty.h"

namespace backend {
namespace {

TEST(XftDpi, ReadFromTheDesktopsResources) {
  struct Case {
    const char* resources;
    std::optional<int> dpi;
  };
  // A fraction is rounded, so 144.4 gives 144. Text, a negative number or a huge one gives no
  // value at all; nothing is clamped into range.
  const Case cases[] = {
      {"", std::nullopt},
      {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
      {"Xft.dpi: 144.4", 144},
      {"Xft.dpi:\t96\r\n", 96},
      {"Xft.dpi: 120\nXft.dpi: 192\n", 192},  // the last one counts, as in xrdb
      {"Xft*dpi: 168\n", 168},                // bindings that match it count too
      {"*dpi: 200\n", 200},
      {"*dpi: 200\nXft.dpi: 110\n", 110},  // the closer binding wins
      {"Xft.dpix: 200\nXterm.dpi: 200\n", std::nullopt},
      {"Xft.dpi: lots\n", std::nullopt},
      {"Xft.dpi: 1e9\n", std::nullopt},
      {"Xft.dpi: -96\n", std::nullopt},
      {"Xft.dpi:\n", std::nullopt},
      {"Xft.dpi: 12\\\n0\n", 120},  // a value continued on the next line
      {"?.dpi: 130\n", 130},
      {"Xft.antialias:\t1\nXcursor.size:\t24\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(XftDpi(c.resources), c.dpi) << c.resources;
}

TEST(XSettingsDpi, ReadFromTheSettingsManagersPropertyWhateverItHolds) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<int> dpi;
  };
  // The setting counts in 1024ths of a DPI: 120 * 1024 reads as 120, and 147456 + 600 is 144 *
  // 1024 + 600, about 144.59, which rounds to 145.
  const Case cases[] = {
      {"little-endian, among other settings",
       SettingsProperty(false)
           .String("Net/ThemeName", "Adwaita")
           .Color("Gtk/Colour")
           .Integer("Xft/DPI", 120 * 1024)
           .Integer("Xft/Antialias", 1)
           .Bytes(),
       120},
      {"big-endian", SettingsProperty(true).Integer("Xft/DPI", 192 * 1024).Bytes(), 192},
      {"fractional", SettingsProperty(false).Integer("Xft/DPI", 147456 + 600).Bytes(), 145},
      {"the default", SettingsProperty(false).Integer("Xft/DPI", -1).Bytes(), std::nullopt},
      {"out of range", SettingsProperty(false).Integer("Xft/DPI", 5000 * 1024).Bytes(),
       std::nullopt},
      {"not announced", SettingsProperty(false).Integer("Xft/Hinting", 1).Bytes(), std::nullopt},
      {"a string by that name", SettingsProperty(false).String("Xft/DPI", "120").Bytes(),
       std::nullopt},
      {"empty", {}, std::nullopt},
      {"no settings", SettingsProperty(false).Bytes(), std::nullopt},
      {"a bad byte order", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"a count far beyond the bytes",
       SettingsProperty(false).Integer("Xft/DPI", 96 * 1024).Count(0xFFFFFFFF).Bytes(), 96},
      {"cut inside the value", SettingsProperty(false).Integer("Xft/DPI", 120 * 1024).Bytes(2),
       std::nullopt},
      {"a string longer than the property",
       [] {
         std::vector<std::uint8_t> b = SettingsProperty(false)
                                           .String("Net/ThemeName", "Adwaita")
                                           .Integer("Xft/DPI", 120 * 1024)
                                           .Bytes();
         // The length starts at byte 36: 12 bytes of header, 4 of type, padding and name length,
         // 16 for the padded 13-letter name, 4 of serial. Stored little-endian, 7 turns into
         // 0xFF000007.
         b[39] = 0xFF;  // the high byte of its length
         return b;
       }(),
       std::nullopt},
      {"a name longer than the property",
       [] {
         std::vector<std::uint8_t> b =
             SettingsProperty(false).Integer("Xft/DPI", 120 * 1024).Bytes();
         // The first setting starts at byte 12, and its name length fills bytes 14 and 15, which
         // now say 65535.
         b[14] = 0xFF;
         b[15] = 0xFF;
         return b;
       }(),
       std::nullopt},
      {"an unknown type",
       [] {
         std::vector<std::uint8_t> b =
             SettingsProperty(false).Integer("Xft/DPI", 120 * 1024).Bytes();
         // Byte 12 is the setting's type. The format defines 0 to 2, so the size of a value of
         // type 9 is unknown.
         b[12] = 9;
         return b;
       }(),
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(XSettingsDpi(c.bytes), c.dpi) << c.name;
}

}  // namespace
}  // namespace backend
