#include "platform/gfx/Font.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/Utf8.h"
#include "platform/gfx/FontLibrary.h"
#include "platform/gfx/TextLayout.h"

namespace gfx {

char32_t ToUpper(char32_t cp) {
  if (cp >= U'a' && cp <= U'z') return cp - 0x20;
  // In this range capitals lie 0x20 lower, except at 0xF7, the division sign, which has no case.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  switch (cp) {
    // These four have capitals outside that fixed distance.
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

// A text's shared layout (so that repainting a wrapped or cut-off text shapes nothing again),
// from which its heads and lines are measured without shaping all of it again.
class MeasuredText {
 public:
  MeasuredText(const Font& font, std::string_view text)
      : font_(font), text_(text), offsets_(Offsets(text)), layout_(TextLayout::Of(font, text)) {}

  std::size_t Boundaries() const { return layout_->Boundaries().size(); }
  // Byte offset of a cluster boundary (an index into the layout's boundaries).
  std::size_t Offset(std::size_t boundary) const {
    return offsets_[static_cast<std::size_t>(layout_->Boundaries()[boundary])];
  }
  // The first boundary at or after a byte offset.
  std::size_t BoundaryAt(std::size_t offset) const {
    const auto cp = std::lower_bound(offsets_.begin(), offsets_.end(), offset) - offsets_.begin();
    const std::vector<int>& b = layout_->Boundaries();
    return static_cast<std::size_t>(std::lower_bound(b.begin(), b.end(), cp) - b.begin());
  }
  // The furthest boundary to which the clusters from first fit in maxWidth; with atLeastOne,
  // the one after first when none fits.
  std::size_t FittingEnd(std::size_t first, int maxWidth, bool atLeastOne) const {
    const std::vector<int>& b = layout_->Boundaries();
    std::size_t end = first;
    for (int width = 0; end + 1 < b.size(); ++end) {
      width += layout_->LogicalWidth(b[end], b[end + 1]);
      if (width > maxWidth) break;
    }
    // Shaped alone the head may come out wider (a kerning pair cut in two): it gives back
    // clusters until it fits.
    while (end > first &&
           TextWidth(font_, text_.substr(Offset(first), Offset(end) - Offset(first))) > maxWidth)
      --end;
    if (end == first && atLeastOne && end + 1 < b.size()) ++end;
    return end;
  }

 private:
  static std::vector<std::size_t> Offsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    for (std::size_t pos = 0; pos < text.size(); core::DecodeUtf8(text, pos))
      offsets.push_back(pos);
    offsets.push_back(text.size());
    return offsets;
  }

  const Font& font_;
  std::string_view text_;
  std::vector<std::size_t> offsets_;  // of each code point, then the end
  std::shared_ptr<const TextLayout> layout_;
};

// Byte length of the longest head of text (whole grapheme clusters) at most maxWidth wide.
std::size_t FittingHead(const Font& font, std::string_view text, int maxWidth) {
  const MeasuredText measured(font, text);
  return measured.Offset(measured.FittingEnd(0, maxWidth, false));
}

void WrapParagraph(const Font& font, std::string_view text, int maxWidth,
                   std::vector<std::string>& lines) {
  const MeasuredText measured(font, text);
  std::size_t first = 0;  // the boundary the line starts at
  while (true) {
    const std::size_t fit = measured.FittingEnd(first, maxWidth, false);
    const std::size_t start = measured.Offset(first), head = measured.Offset(fit);
    if (fit + 1 == measured.Boundaries()) {
      lines.emplace_back(text.substr(start));
      return;
    }
    // Break at the last blank that still fits (or just after the fitting head), else inside
    // the word, but always after at least one cluster.
    const std::size_t blank = text.substr(start, head - start + 1).find_last_of(' ');
    std::size_t end =
        blank != std::string_view::npos && blank > 0
            ? start + blank
            : (fit > first ? head : measured.Offset(measured.FittingEnd(first, 0, true)));
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    while (end < text.size() && text[end] == ' ') ++end;
    if (end == text.size()) return;
    first = measured.BoundaryAt(end);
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
      // The text up to the next "&" at once: every caption is parsed each time it is measured.
      const std::size_t end = std::min(caption.find('&', i), caption.size());
      parsed.text.append(caption.substr(i, end - i));
      i = end - 1;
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
  // A bar of many items measures the same few captions again and again: the last ones measured
  // are kept with their widths, by the face they were measured in.
  struct Measured {
    int face = -1;
    std::string caption;
    int width = 0;
  };
  thread_local std::array<Measured, 16> recent;
  thread_local std::size_t next = 0;
  const int face = FontLibrary::Instance().Resolve(font).id;
  for (const Measured& m : recent)
    if (m.face == face && m.caption == caption) return m.width;
  Measured& m = recent[next++ % recent.size()];
  m = {face, std::string(caption), TextWidth(font, StripAccelerator(caption))};
  return m.width;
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
