/*
 * Walks a queue of themes breadth first, starting with the one asked for. Each theme is tried in
 * the search directories under the given names, and the first file ReadXcursor turns into a
 * picture ends the walk. Failing that, the parents named in the theme's index.theme join the back
 * of the queue. The list of names already seen breaks inheritance loops and bounds the walk.
 */
#include "platform/backend/wayland/CursorTheme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string_view>

namespace backend {

namespace {

constexpr std::size_t kMaxThemes = 16;  // looked in, inherited ones included
constexpr std::size_t kMaxIndexBytes = 64 * 1024;

// The environment is read anew on each call. An entry starting with "~/" is dropped when HOME is
// unset or empty, and so is an empty entry.
std::vector<std::string> SearchPath() {
  const char* set = std::getenv("XCURSOR_PATH");
  const std::string path =
      set && *set ? set : "~/.local/share/icons:~/.icons:/usr/share/icons:/usr/share/pixmaps";
  const char* home = std::getenv("HOME");
  std::vector<std::string> dirs;
  std::size_t from = 0;
  // For "a:b" from goes 0, 2, 4 and the loop ends as 4 > 3; the last entry has no colon, so its
  // end is clamped to the size.
  while (from <= path.size()) {
    const std::size_t end = std::min(path.find(':', from), path.size());
    std::string dir = path.substr(from, end - from);
    from = end + 1;
    if (dir.starts_with("~/")) {
      if (!home || !*home) continue;
      dir = home + dir.substr(1);
    }
    if (!dir.empty()) dirs.push_back(std::move(dir));
  }
  return dirs;
}

// A regular file opened for reading, or -1; what is not one (a pipe, a device) is never
// opened in a way that could wait.
int OpenRegular(const std::string& path) {
  // O_NOCTTY keeps a terminal at this path from becoming the program's own. The type is checked on
  // the open descriptor, so what is checked is what gets read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The themes an index.theme says its theme inherits from.
std::vector<std::string> Inherited(const std::string& indexPath) {
  const int fd = OpenRegular(indexPath);
  if (fd < 0) return {};
  std::string text(kMaxIndexBytes, '\0');
  std::size_t length = 0;
  // A read error counts as the end of the file, and text beyond kMaxIndexBytes is left out; what
  // was read is still parsed.
  for (ssize_t n;
       length < text.size() && (n = read(fd, text.data() + length, text.size() - length)) > 0;)
    length += static_cast<std::size_t>(n);
  close(fd);
  text.resize(length);
  std::vector<std::string> themes;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    constexpr std::string_view kKey = "Inherits=";
    // The key must open the line with no space before "=". Sections are not told apart, and
    // several such lines add up.
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty()) {
      const std::size_t cut = std::min(line.find_first_of(",;"), line.size());
      std::string_view name = line.substr(0, cut);
      line.remove_prefix(std::min(cut + 1, line.size()));
      while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
        name.remove_suffix(1);
      if (!name.empty()) themes.emplace_back(name);
    }
  }
  return themes;
}

// A theme's name is one folder's.
bool IsThemeName(const std::string& name) {
  // Names from index.theme pass here too before they become part of a path, so none can lead out
  // of the search directory.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::optional<CursorImage> FindCursor(const std::string& theme,
                                      const std::vector<std::string>& names, int size) {
  const std::vector<std::string> dirs = SearchPath();
  std::vector<std::string> seen;
  std::deque<std::string> themes = {theme};
  while (!themes.empty() && seen.size() < kMaxThemes) {
    const std::string current = themes.front();
    themes.pop_front();
    if (!IsThemeName(current) || std::find(seen.begin(), seen.end(), current) != seen.end())
      continue;
    seen.push_back(current);
    for (const std::string& dir : dirs) {
      for (const std::string& name : names) {
        const int fd = OpenRegular(dir + "/" + current + "/cursors/" + name);
        if (fd < 0) continue;
        std::optional<CursorImage> picture = ReadXcursor(fd, size);
        close(fd);
        if (picture) return picture;
      }
    }
    // The first directory whose index.theme names a parent decides; one without parents leaves the
    // question to the next directory.
    for (const std::string& dir : dirs) {
      std::vector<std::string> parents = Inherited(dir + "/" + current + "/index.theme");
      if (parents.empty()) continue;
      for (std::string& parent : parents)
        if (themes.size() < kMaxThemes) themes.push_back(std::move(parent));
      break;
    }
  }
  return std::nullopt;
}

}  // namespace backend
