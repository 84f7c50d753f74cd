#include "platform/controls/MenuNavigation.h"

#include <algorithm>
#include <vector>

#include "platform/backend/VirtualKeys.h"
#include "platform/gfx/Font.h"

int TMenuNavigation::LevelAt(gfx::Point p) const {
  for (int level = LevelCount() - 1; level >= 0; --level)
    if (LevelHolds(level, p)) return level;
  return -1;
}

bool TMenuNavigation::NavigationKey(std::uint16_t key) {
  const int level = LevelCount() - 1;
  TMenuLevel& menu = Level(level);
  const int selected = menu.Selected();
  switch (key) {
    case vk::kUp:
      menu.SetSelected(menu.NextSelectable(selected, -1));
      return true;
    case vk::kDown:
      menu.SetSelected(menu.NextSelectable(selected, 1));
      return true;
    case vk::kHome:
      menu.SetSelected(menu.NextSelectable(-1, 1));
      return true;
    case vk::kEnd:
      menu.SetSelected(menu.NextSelectable(-1, -1));
      return true;
    case vk::kRight:
      if (menu.OpensSubmenu(selected))
        OpenSubmenu(level, true);
      else
        PastTheSubmenus(1);
      return true;
    case vk::kLeft:
      if (level > 0)
        CloseFrom(level);
      else
        PastTheSubmenus(-1);
      return true;
    case vk::kEscape:
      if (level > 0)
        CloseFrom(level);
      else
        EscapeFromTheMenu();
      return true;
    case vk::kReturn:
      Activate(level, selected);
      return true;
    default:
      return false;
  }
}

void TMenuNavigation::Accelerator(char32_t ch) {
  const int level = LevelCount() - 1;
  TMenuLevel& menu = Level(level);
  std::vector<int> matches;
  for (int i = 0; i < menu.ItemCount(); ++i)
    if (menu.Selectable(i) && gfx::AcceleratorOf(menu.ItemCaption(i)) == ch) matches.push_back(i);
  if (matches.empty()) return;
  if (matches.size() > 1) {
    // Several items share the letter: each press selects the next of them.
    const auto next = std::ranges::upper_bound(matches, menu.Selected());
    menu.SetSelected(next == matches.end() ? matches.front() : *next);
    return;
  }
  menu.SetSelected(matches.front());
  Activate(level, matches.front());
}

void TMenuNavigation::Activate(int level, int index) {
  TMenuLevel& menu = Level(level);
  if (!menu.Selectable(index) || !menu.ItemEnabled(index)) return;
  if (menu.HasSubmenu(index))
    OpenSubmenu(level, true);
  else
    Choose(level, index);
}
