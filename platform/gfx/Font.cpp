#include "platform/gfx/Font.h"

#include "platform/core/Utf8.h"
#include "platform/gfx/FontLibrary.h"
#include "platform/gfx/TextLayout.h"

namespace gfx {

char32_t ToUpper(char32_t cp) {
  if (cp >= U'a' && cp <= U'z') return cp - 0x20;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  switch (cp) {
    case 0xFF:
      return 0x178;
    case 0x153:
      return 0x152;
    case 0x161:
      return 0x160;
    case 0x17E:
      return 0x17D;
    default:
      return cp;
  }
}

namespace {

// Byte length of the longest head of text (whole grapheme clusters) at most maxWidth wide; with
// atLeastOne, of one cluster when none fits.
std::size_t FittingHead(const Font& font, std::string_view text, int maxWidth,
                        bool atLeastOne = false) {
  std::u32string codePoints;
  std::vector<std::size_t> offsets;  // of each code point, then the end
  for (std::size_t pos = 0; pos < text.size();) {
    offsets.push_back(pos);
    codePoints.push_back(core::DecodeUtf8(text, pos));
  }
  offsets.push_back(text.size());
  const TextLayout layout(font, codePoints);
  const std::vector<int>& boundaries = layout.Boundaries();
  std::size_t fit = 0;
  for (int width = 0; fit + 1 < boundaries.size(); ++fit) {
    width += layout.LogicalWidth(boundaries[fit], boundaries[fit + 1]);
    if (width > maxWidth) break;
  }
  // Shaped alone the head may come out wider (a kerning pair cut in two): it gives back
  // clusters until it fits.
  while (fit > 0 &&
         TextLayout(font, std::u32string_view(codePoints).substr(0, boundaries[fit])).Width() >
             maxWidth)
    --fit;
  if (fit == 0 && atLeastOne && boundaries.size() > 1) fit = 1;
  return offsets[static_cast<std::size_t>(boundaries[fit])];
}

void WrapParagraph(const Font& font, std::string_view text, int maxWidth,
                   std::vector<std::string>& lines) {
  while (true) {
    const std::size_t head = FittingHead(font, text, maxWidth);
    if (head == text.size()) {
      lines.emplace_back(text);
      return;
    }
    // Break at the last blank that still fits (or just after the fitting head), else inside
    // the word, but always after at least one cluster.
    const std::size_t blank = text.substr(0, head + 1).find_last_of(' ');
    std::size_t end = blank != std::string_view::npos && blank > 0 ? blank : head;
    if (end == 0) end = FittingHead(font, text, 0, true);
    std::string_view line = text.substr(0, end);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(end);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return;
  }
}

}  // namespace

FontMetrics MetricsOf(const Font& font) {
  return FontLibrary::Instance().Resolve(font).metrics;
}

int TextWidth(const Font& font, std::string_view utf8) {
  return TextLayout::Of(font, utf8)->Width();
}

ParsedCaption ParseCaption(std::string_view caption) {
  ParsedCaption parsed;
  parsed.text.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      parsed.text += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      parsed.text += '&';
      ++i;
    } else if (i + 1 < caption.size() && parsed.accelerator == std::string::npos) {
      parsed.accelerator = parsed.text.size();
    }
  }
  return parsed;
}

std::string StripAccelerator(std::string_view caption) {
  return ParseCaption(caption).text;
}

char32_t AcceleratorOf(std::string_view caption) {
  const ParsedCaption parsed = ParseCaption(caption);
  if (parsed.accelerator == std::string::npos) return 0;
  std::size_t pos = parsed.accelerator;
  return ToUpper(core::DecodeUtf8(parsed.text, pos));
}

int CaptionWidth(const Font& font, std::string_view caption) {
  return TextWidth(font, StripAccelerator(caption));
}

std::string EllipsizeText(const Font& font, std::string_view utf8, int maxWidth) {
  if (TextWidth(font, utf8) <= maxWidth) return std::string(utf8);
  constexpr std::string_view kEllipsis = "...";
  const int ellipsisWidth = TextWidth(font, kEllipsis);
  if (ellipsisWidth > maxWidth)
    return std::string(kEllipsis.substr(0, FittingHead(font, kEllipsis, maxWidth)));
  std::string out(utf8.substr(0, FittingHead(font, utf8, maxWidth - ellipsisWidth)));
  out += kEllipsis;
  return out;
}

std::vector<std::string> WrapText(const Font& font, std::string_view utf8, int maxWidth) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t breakAt = utf8.find_first_of("\r\n");
    WrapParagraph(font, utf8.substr(0, breakAt), maxWidth, lines);
    if (breakAt == std::string_view::npos) return lines;
    const std::size_t next = utf8.compare(breakAt, 2, "\r\n") == 0 ? breakAt + 2 : breakAt + 1;
    utf8.remove_prefix(next);
  }
}

}  // namespace gfx
