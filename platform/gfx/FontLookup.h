#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

// How fontconfig says a face is to be rasterised at a size (its antialias, hinting,
// hintstyle, autohint and rgba).
struct Rendering {
  enum class Hinting { None, Slight, Full };
  enum class Subpixels { None, Rgb, Bgr, VerticalRgb, VerticalBgr };
  bool antialias = true;
  Hinting hinting = Hinting::Slight;
  bool autohint = false;
  Subpixels subpixels = Subpixels::None;
  friend bool operator==(const Rendering&, const Rendering&) = default;
};

// An installed face: its file and its index within the file.
struct FaceFile {
  std::string path;
  int index = 0;
  friend bool operator==(const FaceFile&, const FaceFile&) = default;
};

// Finds installed faces through fontconfig. Window descriptions name the classic desktop's
// faces; a substitution table turns them into the installed faces that stand in for them
// ("MS Sans Serif" and "Tahoma" become DejaVu Sans), and other names go to fontconfig as they
// are, with sans-serif behind them.
//
// Reading the system's font configuration takes longer than all the rest of start-up, so the
// faces the table leads to are looked up first in the caches that fc-cache keeps for that
// configuration, choosing among the cached fonts as fontconfig would. The configuration itself
// is read only when it is needed: for other names, for the faces that can show a character the
// found face lacks, when the environment gives fontconfig another configuration than the
// system's, or when the caches do not have the face.
class FontLookup {
 public:
  // The system's configuration and caches, where the fontconfig the program is built with
  // keeps them.
  FontLookup();
  // The configuration file that the caches in cacheDir belong to.
  FontLookup(std::string cacheDir, std::string systemConfigFile);
  ~FontLookup();
  FontLookup(const FontLookup&) = delete;
  FontLookup& operator=(const FontLookup&) = delete;

  // The best installed scalable face for the name in the style; none when there is no font at
  // all.
  std::optional<FaceFile> Find(std::string_view name, bool bold, bool italic);
  // The sans faces whose character maps have cp, the preferred first.
  std::vector<FaceFile> Covering(char32_t cp);
  // Whether the font configuration has been read so far.
  bool ConfigurationRead() const;
  // The configuration's rendering of the face at the pixel size. Until the configuration (or
  // for faces found in the caches, its rules alone) has been read, the usual desktop rendering
  // (antialiased, slight hinting, no subpixels), unless readConfiguration.
  Rendering RenderingOf(const FaceFile& face, int pixelSize, bool readConfiguration);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
