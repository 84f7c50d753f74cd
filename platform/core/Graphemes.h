#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace core {

// Where the grapheme clusters of text start (what a user sees as one character: a letter with
// its combining marks, an emoji sequence, a Hangul syllable), as ascending indices into text,
// followed by text.size(). An empty text has the one boundary 0.
std::vector<std::size_t> GraphemeBoundaries(std::u32string_view text);
// Whether a grapheme cluster shows as a colour emoji rather than as text: a pictograph of the
// emoji planes or a flag, unless a text variation selector follows it; anything with the emoji
// variation selector.
bool IsEmojiPresentation(std::u32string_view cluster);

}  // namespace core
