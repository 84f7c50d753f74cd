#include "platform/core/Names.h"

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

std::size_t NameHash::operator()(std::string_view name) const noexcept {
  // The length and three letters, in lower case, tell one class's property names apart well
  // enough and cost the same for any name.
  std::size_t hash = name.size();
  if (name.empty()) return hash;
  for (char c : {name.front(), name[name.size() / 2], name.back()})
    hash = hash * 131 + static_cast<unsigned char>(Lower(c));
  return hash;
}

bool SameName(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = Lower(c);
  return key;
}

bool IsValidIdent(std::string_view name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (char c : name)
    if (!IsLetter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}
