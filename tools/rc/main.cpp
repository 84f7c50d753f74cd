// comandos-rc: compiles the window descriptions and the art under resources/ into a C++ source,
// and renders icon art as PNG files for the desktop's icon theme.
//
//   comandos-rc --form TFORM1=Form1.txt --images ImageList1=glyphs.txt
//               --form TCUSTOMIZEFRM=CustomizeFrm.txt
//               --icon MAINICON=icon.txt --output Resources.generated.cpp
//   comandos-rc --icon-png icon.txt 48 comandos.png
//
// Each form's text is converted to the binary component stream, with the glyph lists built from
// the art given after it inserted as the named components' Bitmap data. Any mistake stops the build
// with a message that names the file and, where there is one, the line.

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/gfx/BitmapScaling.h"
#include "platform/gfx/Png.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/TextFormat.h"
#include "tools/rc/Art.h"
#include "tools/rc/ResourceCompiler.h"

namespace {

constexpr const char* kUsage =
    "usage: comandos-rc (--form NAME=FILE [--images COMPONENT=FILE]...)...\n"
    "                   [--icon NAME=FILE]... --output FILE\n"
    "       comandos-rc --icon-png ART SIZE OUTPUT\n";

struct Binding {
  std::string name;
  std::string file;
};

// A form and the glyph lists that go into it.
struct Form {
  Binding description;
  std::vector<Binding> images;
};

struct Options {
  std::vector<Form> forms;
  std::vector<Binding> icons;
  std::string output;
};

bool IsResourceName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--output") {
      options.output = value;
      continue;
    }
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) return std::nullopt;
    Binding binding{value.substr(0, equals), value.substr(equals + 1)};
    if (!IsResourceName(binding.name) || binding.file.empty()) return std::nullopt;
    if (option == "--form") {
      options.forms.push_back({binding, {}});
    } else if (option == "--images" && !options.forms.empty()) {
      options.forms.back().images.push_back(binding);
    } else if (option == "--icon") {
      options.icons.push_back(binding);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || options.forms.empty() || options.output.empty()) return std::nullopt;
  return options;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(path + ": cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Exception(path + ": cannot be read");
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw Exception(path + ": cannot be written");
}

std::vector<rc::ArtPicture> ReadArtFile(const std::string& path) {
  return rc::ReadArt(ReadFile(path), path);
}

rc::DataResource CompileForm(const Form& option) {
  const std::string& file = option.description.file;
  stream::Object form;
  try {
    form = stream::ReadText(ReadFile(file));
  } catch (const EReadError& e) {
    // "line L: what" becomes "file:L: what", the form editors and terminals link to.
    const std::string& message = e.Message();
    const bool hasLine = message.starts_with("line ");
    throw Exception(file + (hasLine ? ":" + message.substr(5) : ": " + message));
  }
  for (const Binding& images : option.images) {
    rc::InsertImageList(form, images.name, ReadArtFile(images.file), images.file);
  }
  return {option.description.name, stream::WriteBinary(form)};
}

void Compile(const Options& options) {
  std::vector<rc::DataResource> data;
  for (const Form& form : options.forms) data.push_back(CompileForm(form));

  std::vector<rc::IconResource> icons;
  for (const Binding& icon : options.icons) {
    rc::IconResource& resource = icons.emplace_back();
    resource.name = icon.name;
    for (rc::ArtPicture& picture : ReadArtFile(icon.file)) {
      resource.images.push_back(std::move(picture.image));
    }
  }
  WriteFile(options.output, rc::GenerateSource(data, icons));
}

// The icon at size × size pixels, as the program offers it to the window manager.
void RenderIcon(const std::string& art, const std::string& sizeText, const std::string& output) {
  int size = 0;
  const auto [end, error] =
      std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (error != std::errc{} || end != sizeText.data() + sizeText.size() || size <= 0 ||
      size > gfx::kMaxScaledExtent) {
    throw Exception("\"" + sizeText + "\" is not an icon size");
  }
  std::vector<gfx::Bitmap> pictures;
  for (rc::ArtPicture& picture : ReadArtFile(art)) pictures.push_back(std::move(picture.image));
  const gfx::Bitmap icon = gfx::IconAtSize(pictures, size);
  if (icon.IsEmpty()) throw Exception(art + ": has no picture");
  gfx::WritePng(icon, output, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--icon-png") {
    if (argc != 5) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    try {
      RenderIcon(argv[2], argv[3], argv[4]);
    } catch (const Exception& e) {
      std::fprintf(stderr, "comandos-rc: %s\n", e.Message().c_str());
      return 1;
    }
    return 0;
  }
  const std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    Compile(*options);
  } catch (const Exception& e) {
    std::fprintf(stderr, "comandos-rc: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
