#include "platform/backend/wayland/TextMimeTypes.h"

#include <algorithm>
#include <cctype>

#include "platform/backend/TextEncoding.h"

namespace backend {

namespace {

std::string Lower(std::string_view s) {
  std::string lower(s);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// "text/plain;charset=utf-8" as programs write it: any case, blanks around the parameter, the
// charset quoted or named "utf8".
bool IsUtf8PlainText(std::string_view mimeType) {
  std::string t;
  for (char c : Lower(mimeType))
    if (c != ' ' && c != '\t' && c != '"') t += c;
  return t == "text/plain;charset=utf-8" || t == "text/plain;charset=utf8";
}

}  // namespace

std::optional<int> TextTypeRank(std::string_view mimeType) {
  if (IsUtf8PlainText(mimeType)) return 0;
  // The rest in the order of kOfferedTextTypes, whose first is the one just matched.
  for (std::size_t i = 1; i < kOfferedTextTypes.size(); ++i)
    if (mimeType == kOfferedTextTypes[i]) return static_cast<int>(i);
  return std::nullopt;
}

std::string EncodeText(std::string_view mimeType, const std::string& text) {
  return mimeType == "STRING" ? Utf8ToLatin1(text) : text;
}

std::string DecodeText(std::string_view mimeType, std::string_view bytes, std::size_t maxBytes) {
  std::string text = mimeType == "STRING" ? Latin1ToUtf8(bytes) : CleanUtf8(bytes);
  text.resize(TruncateUtf8(text, maxBytes).size());
  return text;
}

}  // namespace backend
