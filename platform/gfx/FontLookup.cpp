#include "platform/gfx/FontLookup.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <map>
#include <tuple>

namespace gfx {

namespace {

// Window descriptions name the classic desktop's faces; these are the installed faces that
// stand in for them.
struct Substitute {
  const char* name;  // lower case
  const char* face;
};
constexpr Substitute kSubstitutes[] = {
    {"ms sans serif", "DejaVu Sans"},
    {"ms shell dlg", "DejaVu Sans"},
    {"ms shell dlg 2", "DejaVu Sans"},
    {"microsoft sans serif", "DejaVu Sans"},
    {"tahoma", "DejaVu Sans"},
    {"segoe ui", "DejaVu Sans"},
    {"arial", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},
    {"courier new", "DejaVu Sans Mono"},
    {"courier", "DejaVu Sans Mono"},
    {"times new roman", "DejaVu Serif"},
    {"ms serif", "DejaVu Serif"},
};

// Matches the whole name after lowering ASCII letters only, so "MS Sans Serif" finds "ms sans
// serif" but "Arial Black" finds nothing. A table entry with a capital in its name would therefore
// never match. Null tells Find to pass the name to fontconfig unchanged.
const char* FaceFor(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Substitute& s : kSubstitutes)
    if (lower == s.name) return s.face;
  return nullptr;
}

const FcChar8* Text(const char* s) {
  return reinterpret_cast<const FcChar8*>(s);
}

// Starts the query that both lookups share; the caller adds the families and must destroy the
// pattern. Null means that the allocation failed.
FcPattern* StylePattern(bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  return pattern;
}

// The string fontconfig returns belongs to the pattern, so it is copied into the FaceFile and the
// result outlives the pattern. The index stays 0 when the pattern has none.
std::optional<FaceFile> FileOf(const FcPattern* pattern) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FaceFile face{reinterpret_cast<const char*>(file), 0};
  FcPatternGetInteger(pattern, FC_INDEX, 0, &face.index);
  return face;
}

// A face can carry several family names, for instance in different languages, so each is compared
// until fontconfig reports no more.
bool HasFamily(const FcPattern* pattern, const char* family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(value, Text(family)) == 0) return true;
  return false;
}

Rendering PatternRendering(const FcPattern* pattern) {
  Rendering r;
  FcBool flag;
  int value;
  if (FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &flag) == FcResultMatch) r.antialias = flag;
  if (FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &value) == FcResultMatch)
    r.hinting = value == FC_HINT_NONE     ? Rendering::Hinting::None
                : value == FC_HINT_SLIGHT ? Rendering::Hinting::Slight
                                          : Rendering::Hinting::Full;
  if (FcPatternGetBool(pattern, FC_HINTING, 0, &flag) == FcResultMatch && !flag)
    r.hinting = Rendering::Hinting::None;
  if (FcPatternGetBool(pattern, FC_AUTOHINT, 0, &flag) == FcResultMatch) r.autohint = flag;
  if (FcPatternGetInteger(pattern, FC_RGBA, 0, &value) == FcResultMatch) {
    switch (value) {
      case FC_RGBA_RGB:
        r.subpixels = Rendering::Subpixels::Rgb;
        break;
      case FC_RGBA_BGR:
        r.subpixels = Rendering::Subpixels::Bgr;
        break;
      case FC_RGBA_VRGB:
        r.subpixels = Rendering::Subpixels::VerticalRgb;
        break;
      case FC_RGBA_VBGR:
        r.subpixels = Rendering::Subpixels::VerticalBgr;
        break;
      default:
        break;
    }
  }
  return r;
}

}  // namespace

struct FontLookup::Impl {
  std::string cacheDir;
  std::string systemConfigFile;

  // The system's caches, read once, with the empty configuration that matches against them.
  bool cachesRead = false;
  // Must be created before any cache is loaded, because ReadCaches makes it the current
  // configuration first.
  FcConfig* bare = nullptr;
  std::vector<FcCache*> caches;
  std::vector<FcFontSet*> cachedSets;

  // Several classic names stand for one face: each face and style is looked up once.
  std::map<std::tuple<std::string, bool, bool>, std::optional<FaceFile>> faceFiles;

  // The configuration as the environment gives it, read once: its rules first (enough for the
  // rendering of faces found in the caches), its fonts only when they are asked for.
  bool rulesRead = false;
  // The configuration as the environment gives it, read once.
  bool configurationRead = false;
  FcConfig* config = nullptr;
  FcFontSet* sansFaces = nullptr;  // in order of preference

  // The sets go before what their patterns come from: sansFaces before config, and the copied sets
  // before the caches whose memory their patterns refer to.
  ~Impl() {
    if (sansFaces) FcFontSetDestroy(sansFaces);
    if (config) FcConfigDestroy(config);
    for (FcFontSet* set : cachedSets) FcFontSetDestroy(set);
    for (FcCache* cache : caches) FcDirCacheUnload(cache);
    if (bare) FcConfigDestroy(bare);
  }

  FcConfig* Configuration() {
    if (!configurationRead) {
      configurationRead = true;
      FcConfig* read = Rules();
      if (read && !FcConfigBuildFonts(read)) {
        FcConfigDestroy(read);
        config = nullptr;
      }
    }
    return config;
  }

  void ReadCaches() {
    cachesRead = true;
    bare = FcConfigCreate();
    if (!bare) return;
    // The caches describe the system's configuration only: not one that the environment names
    // in its place, nor one under another root.
    FcChar8* file = FcConfigGetFilename(bare, nullptr);
    const bool system = file && systemConfigFile == reinterpret_cast<const char*>(file);
    if (file) FcStrFree(file);
    // Loading a cache asks for fontconfig's current configuration, which would otherwise be
    // read for it: the empty one stands in while the caches load, and then none is current
    // again, so that the other libraries in the process (the title bars' text, where the
    // program draws them) find the system's configuration and its fonts there when they first
    // ask. The first lookup is the process's first use of fontconfig (the font preload), so no
    // configuration another library made current is let go here.
    if (!system || !FcConfigSetCurrent(bare)) return;
    LoadCaches();
    FcConfigSetCurrent(nullptr);
  }

  void LoadCaches() {
    DIR* dir = opendir(cacheDir.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const std::string path = cacheDir + "/" + entry->d_name;
      struct stat fileStat {};
      // None for a file that is no cache of this fontconfig's, and for the cache of a
      // directory that changed after it was written.
      FcCache* cache = FcDirCacheLoadFile(Text(path.c_str()), &fileStat);
      if (!cache) continue;
      caches.push_back(cache);
      if (FcFontSet* set = FcCacheCopySet(cache)) cachedSets.push_back(set);
    }
    closedir(dir);
  }

  // The face fontconfig would choose for face among the cached fonts, when it is of that
  // family.
  std::optional<FaceFile> FindCached(const char* face, bool bold, bool italic) {
    if (!cachesRead) ReadCaches();
    if (cachedSets.empty()) return std::nullopt;
    FcPattern* pattern = StylePattern(bold, italic);
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, Text(face));
    // Fills in the properties the query left open, so that matching has a value to compare for
    // them.
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* matched = FcFontSetMatch(bare, cachedSets.data(),
                                        static_cast<int>(cachedSets.size()), pattern, &result);
    FcPatternDestroy(pattern);
    std::optional<FaceFile> found;
    // Matching returns the nearest font even when the family is absent. Without this check, a
    // request for DejaVu Serif could be answered with a cached DejaVu Sans, and Find would not go
    // on to the full configuration.
    if (matched && HasFamily(matched, face)) found = FileOf(matched);
    if (matched) FcPatternDestroy(matched);
    return found;
  }

  std::optional<FaceFile> FindConfigured(const char* family, bool bold, bool italic) {
    FcConfig* configuration = Configuration();
    if (!configuration) return std::nullopt;
    FcPattern* pattern = StylePattern(bold, italic);
    if (!pattern) return std::nullopt;
    if (*family) FcPatternAddString(pattern, FC_FAMILY, Text(family));
    // Families rank in the order they are added, so sans-serif decides only where the requested
    // family has no match. With an empty name it is the sole family.
    FcPatternAddString(pattern, FC_FAMILY, Text("sans-serif"));
    // The configuration's rules run before the defaults, which fill only what is still unset.
    FcConfigSubstitute(configuration, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* matched = FcFontMatch(configuration, pattern, &result);
    FcPatternDestroy(pattern);
    std::optional<FaceFile> found;
    if (matched) found = FileOf(matched);
    if (matched) FcPatternDestroy(matched);
    return found;
  }

  FcConfig* Rules() {
    if (!rulesRead) {
      rulesRead = true;
      config = FcInitLoadConfig();
    }
    return config;
  }

  // The face's pattern among the cached fonts, else among the configuration's.
  const FcPattern* FontPattern(const FaceFile& face) {
    for (FcFontSet* set : cachedSets)
      for (int i = 0; i < set->nfont; ++i)
        if (FileOf(set->fonts[i]) == face) return set->fonts[i];
    FcConfig* configuration = Configuration();
    FcFontSet* fonts = configuration ? FcConfigGetFonts(configuration, FcSetSystem) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i)
      if (FileOf(fonts->fonts[i]) == face) return fonts->fonts[i];
    return nullptr;
  }

  FcFontSet* SansFaces() {
    if (sansFaces) return sansFaces;
    FcConfig* configuration = Configuration();
    if (!configuration) return nullptr;
    if (FcPattern* pattern = FcPatternCreate()) {
      FcPatternAddString(pattern, FC_FAMILY, Text("sans-serif"));
      FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
      FcConfigSubstitute(configuration, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result;
      // The FcTrue asks for trimming: a face whose characters are all covered by earlier ones is
      // dropped. The first face that has a given character is still kept.
      sansFaces = FcFontSort(configuration, pattern, FcTrue, nullptr, &result);
      FcPatternDestroy(pattern);
    }
    return sansFaces;
  }
};

FontLookup::FontLookup() : FontLookup(COMANDOS_FONT_CACHE_DIR, COMANDOS_FONT_CONFIG_FILE) {}

FontLookup::FontLookup(std::string cacheDir, std::string systemConfigFile)
    : impl_(std::make_unique<Impl>()) {
  impl_->cacheDir = std::move(cacheDir);
  impl_->systemConfigFile = std::move(systemConfigFile);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
FontLookup::~FontLookup() = default;

std::optional<FaceFile> FontLookup::Find(std::string_view name, bool bold, bool italic) {
  if (const char* face = FaceFor(name)) {
    // The key holds the substitute, not the requested name, so bold "Tahoma" and bold "Arial"
    // share the entry for bold DejaVu Sans.
    auto key = std::make_tuple(std::string(face), bold, italic);
    auto it = impl_->faceFiles.find(key);
    if (it == impl_->faceFiles.end()) {
      std::optional<FaceFile> found = impl_->FindCached(face, bold, italic);
      if (!found) found = impl_->FindConfigured(face, bold, italic);
      // An empty result is stored too, so a face that was not found is not searched for again.
      it = impl_->faceFiles.emplace(std::move(key), std::move(found)).first;
    }
    return it->second;
  }
  // Results for names outside the table are not memoised here. The copy into a string supplies the
  // terminating zero that a string_view lacks.
  return impl_->FindConfigured(std::string(name).c_str(), bold, italic);
}

// The first call may load the full configuration. The result is empty when that fails or when no
// candidate has the character.
std::vector<FaceFile> FontLookup::Covering(char32_t cp) {
  std::vector<FaceFile> faces;
  FcFontSet* candidates = impl_->SansFaces();
  for (int i = 0; candidates && i < candidates->nfont; ++i) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(candidates->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
        !FcCharSetHasChar(charset, cp))
      continue;
    if (std::optional<FaceFile> face = FileOf(candidates->fonts[i])) faces.push_back(*face);
  }
  return faces;
}

bool FontLookup::ConfigurationRead() const {
  // Turns true once loading has been attempted, whether or not it produced a configuration.
  return impl_->configurationRead;
}

Rendering FontLookup::RenderingOf(const FaceFile& face, int pixelSize, bool readConfiguration) {
  if (!impl_->configurationRead && !impl_->rulesRead && !readConfiguration) return {};
  FcConfig* configuration = impl_->Rules();
  const FcPattern* font = configuration ? impl_->FontPattern(face) : nullptr;
  if (!font) return {};
  // The pattern the face answers: its family and style at this size, through the
  // configuration's rules for patterns and then for the font.
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
    FcPatternAddString(pattern, FC_FAMILY, family);
  for (const char* object : {FC_WEIGHT, FC_SLANT})
    if (int value; FcPatternGetInteger(font, object, 0, &value) == FcResultMatch)
      FcPatternAddInteger(pattern, object, value);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
  FcConfigSubstitute(configuration, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcPattern* prepared = FcFontRenderPrepare(configuration, pattern, const_cast<FcPattern*>(font));
  FcPatternDestroy(pattern);
  if (!prepared) return {};
  const Rendering rendering = PatternRendering(prepared);
  FcPatternDestroy(prepared);
  return rendering;
}

}  // namespace gfx
