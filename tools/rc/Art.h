#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/gfx/Bitmap.h"

namespace rc {

// A mistake in an art file; the message starts with "file:line: ".
COMANDOS_EXCEPTION(EArtError, Exception);

// One picture of an art file.
struct ArtPicture {
  std::string name;
  int line = 0;  // of its "picture" line, for messages
  gfx::Bitmap image;
};

// Reads the plain-text pictures of an art file:
//
//   # a comment
//   colour . transparent
//   colour k 000000
//   picture scissors 16 16
//   ......k...k.....          (16 rows of 16 characters)
//
// A colour line gives one character its RRGGBB colour, or makes it transparent (alpha 0); a
// picture line is followed by exactly HEIGHT rows of WIDTH characters, each one defined above.
// Comments and blank lines may stand between lines, not inside a picture. fileName is used
// only in messages.
std::vector<ArtPicture> ReadArt(std::string_view text, std::string_view fileName);

}  // namespace rc
