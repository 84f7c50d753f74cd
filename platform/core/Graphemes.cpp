#include "platform/core/Graphemes.h"

#include <utf8proc.h>

namespace core {

namespace {

// Below the combining marks every character is a cluster of its own, except that CR LF is one:
// nothing there extends, joins or prepends. Answering that without utf8proc keeps its tables,
// spread over a third of a megabyte, out of memory while the text is Latin.
constexpr char32_t kFirstCombiningMark = 0x300;

}  // namespace

std::vector<std::size_t> GraphemeBoundaries(std::u32string_view text) {
  std::vector<std::size_t> boundaries{0};
  utf8proc_int32_t state = UTF8PROC_BOUNDCLASS_START;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char32_t before = text[i - 1], after = text[i];
    bool boundary;
    if (before < kFirstCombiningMark && after < kFirstCombiningMark) {
      boundary = before != U'\r' || after != U'\n';
      // No sequence that utf8proc follows runs on across such a pair.
      state = UTF8PROC_BOUNDCLASS_START;
    } else {
      boundary = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(before),
                                                  static_cast<utf8proc_int32_t>(after), &state);
    }
    if (boundary) boundaries.push_back(i);
  }
  if (!text.empty()) boundaries.push_back(text.size());
  return boundaries;
}

bool IsEmojiPresentation(std::u32string_view cluster) {
  if (cluster.empty() || cluster.find(U'\uFE0E') != std::u32string_view::npos) return false;
  if (cluster.find(U'\uFE0F') != std::u32string_view::npos) return true;
  const char32_t base = cluster.front();
  if (base >= 0x1F1E6 && base <= 0x1F1FF) return true;  // regional indicators: flags
  return base >= 0x1F000 && base <= 0x1FAFF &&
         utf8proc_get_property(static_cast<utf8proc_int32_t>(base))->boundclass ==
             UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

}  // namespace core
