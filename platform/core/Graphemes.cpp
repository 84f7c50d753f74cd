#include "platform/core/Graphemes.h"

#include <utf8proc.h>

namespace core {

std::vector<std::size_t> GraphemeBoundaries(std::u32string_view text) {
  std::vector<std::size_t> boundaries{0};
  utf8proc_int32_t state = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(text[i - 1]),
                                         static_cast<utf8proc_int32_t>(text[i]), &state))
      boundaries.push_back(i);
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
