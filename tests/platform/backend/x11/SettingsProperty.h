/*
 * Builds the bytes of an XSETTINGS property, setting by setting, in the byte order chosen at
 * construction. The constructor writes the twelve bytes in front of the settings, and each adder
 * then appends a header, a name and a value, and brings the count in those first bytes up to date.
 * The adders return the object, so calls can be chained, and Bytes hands out a copy.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace backend {

// An XSETTINGS property as a settings manager writes it.
class SettingsProperty {
 public:
  explicit SettingsProperty(bool bigEndian) : big_(bigEndian) {
    bytes_ = {static_cast<std::uint8_t>(big_ ? 1 : 0), 0, 0, 0};
    Card32(7);  // serial
    Card32(0);  // the count, filled in as settings are added
  }
  SettingsProperty& Integer(const std::string& name, std::int32_t value) {
    Header(0, name);
    Card32(static_cast<std::uint32_t>(value));
    return Counted();
  }
  SettingsProperty& String(const std::string& name, const std::string& value) {
    Header(1, name);
    Card32(static_cast<std::uint32_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    Pad();
    return Counted();
  }
  SettingsProperty& Color(const std::string& name) {
    Header(2, name);
    bytes_.insert(bytes_.end(), 8, 0xAB);
    return Counted();
  }
  // Writes a count of the caller's choosing, which need not match the settings present. Settings
  // added later count on from it.
  SettingsProperty& Count(std::uint32_t n) {
    count_ = n;
    Patch();
    return *this;
  }
  // Leaves off the last cut bytes, which must not be more than there are.
  std::vector<std::uint8_t> Bytes(std::size_t cut = 0) const {
    return {bytes_.begin(), bytes_.end() - static_cast<std::ptrdiff_t>(cut)};
  }

 private:
  void Header(std::uint8_t type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    Card16(static_cast<std::uint16_t>(name.size()));
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    Pad();
    Card32(3);  // last-change serial
  }
  SettingsProperty& Counted() {
    ++count_;
    Patch();
    return *this;
  }
  // The count sits at bytes 8 to 11, behind the byte-order word and the serial.
  void Patch() {
    for (int i = 0; i < 4; ++i)
      bytes_[8 + i] = static_cast<std::uint8_t>(count_ >> (8 * (big_ ? 3 - i : i)));
  }
  void Card16(std::uint16_t v) {
    for (int i = 0; i < 2; ++i)
      bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * (big_ ? 1 - i : i))));
  }
  void Card32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * (big_ ? 3 - i : i))));
  }
  // Pads the whole buffer, which pads the last field too because each record starts at a multiple
  // of four.
  void Pad() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }

  bool big_;
  std::uint32_t count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace backend
