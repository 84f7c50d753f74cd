/*
 * Turns the text of an art file into a list of named bitmaps, one input line at a time. Read cuts
 * the text into lines and hands them to Line, which passes them to Row while a picture is open and
 * otherwise to Colour or Picture by their first word. The colour table and the line counter last
 * for the whole file, so a colour serves the pictures below it. The first mistake throws, and then
 * no pictures are returned.
 */
#include "tools/rc/Art.h"

#include <charconv>
#include <map>
#include <optional>

namespace rc {

namespace {

constexpr int kMaxSide = 1024;  // far beyond any glyph or icon; keeps a typo from eating memory

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word has to be a number: for "16x" in base 10 the parse stops at the x, short of the
// end, so the result is nullopt. An empty word and a value too large for int give nullopt as well.
std::optional<int> ParseNumber(std::string_view word, int base) {
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

class ArtReader {
 public:
  explicit ArtReader(std::string_view fileName) : fileName_(fileName) {}

  std::vector<ArtPicture> Read(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      // Counted before the line is handled, so messages number lines from 1.
      ++line_;
      // Trimming drops the '\r' of CRLF files. It cannot eat pixels, because Words splits at
      // spaces and tabs and so neither can be defined as a colour.
      Line(TrimRight(text.substr(pos, end - pos)));
      pos = end + 1;
    }
    if (current_) {
      Fail("picture '" + current_->name + "' ends after " + std::to_string(rowsRead_) + " of " +
           std::to_string(current_->image.Height()) + " rows");
    }
    if (pictures_.empty()) throw EArtError(std::string(fileName_) + ": no picture in the file");
    return std::move(pictures_);
  }

 private:
  static std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) {
      s.remove_suffix(1);
    }
    return s;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw EArtError(std::string(fileName_) + ":" + std::to_string(line_) + ": " + what);
  }

  void Line(std::string_view line) {
    // An open picture claims the line before the blank and comment tests, so both are errors
    // inside it. After the last row current_ is empty again, so a 17th row under a height of 16 is
    // taken for a command and fails below.
    if (current_) return Row(line);
    if (line.empty() || line.front() == '#') return;
    // At least one word is found: a trimmed line that is not empty ends in a non-blank character.
    const std::vector<std::string_view> words = Words(line);
    if (words[0] == "colour") return Colour(words);
    if (words[0] == "picture") return Picture(words);
    Fail("expected 'colour' or 'picture', found '" + std::string(words[0]) +
         "' (a picture with more rows than its height?)");
  }

  void Colour(const std::vector<std::string_view>& words) {
    if (words.size() != 3 || words[1].size() != 1) {
      Fail("expected 'colour CHAR RRGGBB' or 'colour CHAR transparent'");
    }
    const char c = words[1][0];
    if (c == '#') Fail("'#' starts comments and cannot be a colour");
    if (colours_.count(c)) Fail(std::string("colour '") + c + "' is defined twice");
    if (words[2] == "transparent") {
      colours_[c] = 0;
      return;
    }
    const std::optional<int> rgb = words[2].size() == 6 ? ParseNumber(words[2], 16) : std::nullopt;
    if (!rgb) Fail("colour '" + std::string(words[2]) + "' is not RRGGBB in hexadecimal");
    // The top byte is alpha, so FF8000 becomes the opaque 0xFFFF8000, while a transparent colour
    // is stored as 0.
    colours_[c] = 0xFF000000u | static_cast<gfx::Pixel>(*rgb);
  }

  void Picture(const std::vector<std::string_view>& words) {
    if (words.size() != 4) Fail("expected 'picture NAME WIDTH HEIGHT'");
    const std::optional<int> width = ParseNumber(words[2], 10);
    const std::optional<int> height = ParseNumber(words[3], 10);
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide) {
      Fail("picture size must be two numbers from 1 to " + std::to_string(kMaxSide));
    }
    current_ = ArtPicture{std::string(words[1]), line_, gfx::Bitmap(*width, *height)};
    rowsRead_ = 0;
  }

  void Row(std::string_view row) {
    gfx::Bitmap& image = current_->image;
    if (row.empty()) {
      Fail("picture '" + current_->name + "' ends after " + std::to_string(rowsRead_) + " of " +
           std::to_string(image.Height()) + " rows");
    }
    if (static_cast<int>(row.size()) != image.Width()) {
      Fail("row is " + std::to_string(row.size()) + " characters wide, picture '" + current_->name +
           "' is " + std::to_string(image.Width()));
    }
    for (int x = 0; x < image.Width(); ++x) {
      const auto colour = colours_.find(row[x]);
      if (colour == colours_.end()) {
        Fail(std::string("'") + row[x] + "' in column " + std::to_string(x + 1) +
             " is not a defined colour");
      }
      image.Set(x, rowsRead_, colour->second);
    }
    // rowsRead_ is both the y of the next row and the number of rows done, so reaching the height
    // completes the picture.
    if (++rowsRead_ == image.Height()) {
      pictures_.push_back(std::move(*current_));
      current_.reset();
    }
  }

  std::string_view fileName_;
  int line_ = 0;
  std::map<char, gfx::Pixel> colours_;
  std::optional<ArtPicture> current_;
  int rowsRead_ = 0;
  std::vector<ArtPicture> pictures_;
};

}  // namespace

std::vector<ArtPicture> ReadArt(std::string_view text, std::string_view fileName) {
  return ArtReader(fileName).Read(text);
}

}  // namespace rc
