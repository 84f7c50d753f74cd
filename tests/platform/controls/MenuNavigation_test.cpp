/*
 * Exercises keyboard and pointer navigation over nested menus with plain data and no window. The
 * fake menu keeps a stack of levels: the navigation code reads items and moves the selection
 * through it, opens and closes levels on it, and reports choices and exits through overrides that
 * write to a log. The tests then compare the depth of the stack, the selection on the deepest
 * level and the log.
 */
#include "platform/controls/MenuNavigation.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/VirtualKeys.h"

namespace {

// A level of plain data: "-" is a separator, a leading "!" a disabled item, a trailing ">" one
// with a submenu.
class Level : public TMenuLevel {
 public:
  explicit Level(std::vector<std::string> items) : items_(std::move(items)) {}
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  // A disabled item still counts as selectable, so the arrows stop on it; this is also the one
  // item query here that checks its index.
  bool Selectable(int i) const override { return i >= 0 && i < ItemCount() && items_[i] != "-"; }
  bool ItemEnabled(int i) const override { return items_[i][0] != '!'; }
  bool HasSubmenu(int i) const override { return items_[i].back() == '>'; }
  std::string ItemCaption(int i) const override { return items_[i]; }
  int Selected() const override { return selected_; }
  void SetSelected(int i) override { selected_ = i; }

 private:
  std::vector<std::string> items_;
  // -1 means nothing is selected; from there Down takes the first item and Up the last.
  int selected_ = -1;
};

// Every level's items are the same; what the navigation asked is written down.
class Menu : public TMenuNavigation {
 public:
  // The root level is pushed at once, so Level(0) is valid from the start.
  explicit Menu(std::vector<std::string> items) : items_(std::move(items)) { Push(); }
  int LevelCount() const override { return static_cast<int>(levels_.size()); }
  TMenuLevel& Level(int level) const override { return *levels_[level]; }
  void OpenSubmenu(int level, bool selectFirst) override {
    // Deeper levels go first, so the new one sits directly after its parent.
    CloseFrom(level + 1);
    Push();
    // Starting from -1 with step 1 lets the first item itself be found.
    if (selectFirst) levels_.back()->SetSelected(levels_.back()->NextSelectable(-1, 1));
  }
  // Levels 0 to level - 1 stay. A level above the current count would add null pointers.
  void CloseFrom(int level) override { levels_.resize(level); }
  std::vector<std::string> log;

 protected:
  void Choose(int level, int index) override {
    log.push_back("choose " + Level(level).ItemCaption(index));
  }
  // Each level starts 10 pixels right of the one it opened from.
  bool LevelHolds(int level, gfx::Point p) const override { return p.x >= 10 * level; }
  void PastTheSubmenus(int step) override { log.push_back("past " + std::to_string(step)); }
  void EscapeFromTheMenu() override { log.push_back("escape"); }

 private:
  // Inside this class plain Level names the member function, hence the qualified name. Holding
  // levels by pointer keeps references to them valid when the vector grows.
  void Push() { levels_.push_back(std::make_unique<::Level>(items_)); }
  std::vector<std::string> items_;
  std::vector<std::unique_ptr<::Level>> levels_;
};

// The submenu rows reach "&Recentes>" with End and two Ups: 5, 4, 3. S marks items 2 and 5, so
// three presses select 2, 5 and 2 again without choosing.
TEST(MenuNavigation, KeysStepOpenCloseAndChooseOnTheDeepestLevel) {
  const std::vector<std::string> items = {"&Abrir",     "-",     "!&Salvar",
                                          "&Recentes>", "Sa&ir", "&Salvar como"};
  const struct {
    const char* what;
    std::vector<std::uint16_t> keys;
    int levels;
    int selected;  // on the deepest level
    std::vector<std::string> log;
  } cases[] = {
      {"Down from nothing takes the first", {vk::kDown}, 1, 0, {}},
      {"Down passes the separator, not a disabled item", {vk::kDown, vk::kDown}, 1, 2, {}},
      {"Up from nothing takes the last", {vk::kUp}, 1, 5, {}},
      {"Down wraps round", {vk::kEnd, vk::kDown}, 1, 0, {}},
      {"Home and End", {vk::kEnd, vk::kHome}, 1, 0, {}},
      {"Enter on a disabled item does nothing", {vk::kDown, vk::kDown, vk::kReturn}, 1, 2, {}},
      {"Enter chooses", {vk::kDown, vk::kReturn}, 1, 0, {"choose &Abrir"}},
      {"Right opens a submenu with its first item",
       {vk::kEnd, vk::kUp, vk::kUp, vk::kRight},
       2,
       0,
       {}},
      {"Right elsewhere goes past the submenus", {vk::kDown, vk::kRight}, 1, 0, {"past 1"}},
      {"Left closes the submenu", {vk::kEnd, vk::kUp, vk::kUp, vk::kReturn, vk::kLeft}, 1, 3, {}},
      {"Left on the menu goes past it", {vk::kLeft}, 1, -1, {"past -1"}},
      {"Escape closes the submenu, then the menu",
       {vk::kEnd, vk::kUp, vk::kUp, vk::kRight, vk::kEscape, vk::kEscape},
       1,
       3,
       {"escape"}},
      {"one accelerator opens or chooses", {'R'}, 2, 0, {}},
      {"one accelerator chooses", {'I'}, 1, 4, {"choose Sa&ir"}},
      {"a shared accelerator selects each in turn, disabled ones too", {'S', 'S', 'S'}, 1, 2, {}},
      {"a letter no item has does nothing", {'Z'}, 1, -1, {}},
  };
  for (const auto& c : cases) {
    Menu menu(items);
    // A key that NavigationKey does not take is tried as an accelerator, which is how the letters
    // get through.
    for (std::uint16_t key : c.keys)
      if (!menu.NavigationKey(key)) menu.Accelerator(key);
    EXPECT_EQ(menu.LevelCount(), c.levels) << c.what;
    EXPECT_EQ(menu.Level(menu.LevelCount() - 1).Selected(), c.selected) << c.what;
    EXPECT_EQ(menu.log, c.log) << c.what;
  }
}

TEST(MenuNavigation, EnterOpensASubmenuAndThePointerIsOnTheDeepestLevelThatHoldsIt) {
  Menu menu({"&Recentes>"});
  // Index -1 stands for no item, so nothing opens.
  menu.Activate(0, -1);
  EXPECT_EQ(menu.LevelCount(), 1);
  menu.Level(0).SetSelected(0);
  menu.Activate(0, 0);
  ASSERT_EQ(menu.LevelCount(), 2);
  EXPECT_EQ(menu.LevelAt({5, 5}), 0);
  // Both levels hold x = 15, since level 1 starts at 10, and the deeper one wins; x = 5 is on
  // level 0 alone and x = -5 on neither.
  EXPECT_EQ(menu.LevelAt({15, 5}), 1);
  EXPECT_EQ(menu.LevelAt({-5, 5}), -1);
}

}  // namespace
