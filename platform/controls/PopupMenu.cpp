#include "platform/controls/PopupMenu.h"

#include <exception>
#include <utility>

#include "platform/backend/VirtualKeys.h"
#include "platform/controls/MenuNavigation.h"
#include "platform/controls/MenuWindow.h"
#include "platform/core/PropertyTable.h"
#include "platform/gfx/Font.h"
#include "platform/wm/Application.h"

COMANDOS_REGISTER_COMPONENT(TPopupMenu, TPopupMenuBase, [](PropertyTable<TPopupMenu>& p) {
  p.Enum<TPopupAlignment>("Alignment", paLeft, {"paLeft", "paRight", "paCenter"},
                          &TPopupMenu::Alignment, &TPopupMenu::SetAlignment);
  p.Enum<TTrackButton>("TrackButton", tbRightButton, {"tbRightButton", "tbLeftButton"},
                       &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton);
  p.Event(
      "OnPopup", [](const TPopupMenu& m) { return m.OnPopup; },
      [](TPopupMenu& m, TNotifyEvent e) { m.OnPopup = std::move(e); });
})

namespace {

// The tracking of the open menu: its windows, one a level, and what the mouse and the keys do
// to them. Every pointer and key event goes through Filter while it lasts.
class MenuTracker : public TMenuNavigation {
 public:
  explicit MenuTracker(TPopupMenu& menu);
  ~MenuTracker() override;
  MenuTracker(const MenuTracker&) = delete;
  MenuTracker& operator=(const MenuTracker&) = delete;

  // Shows the menu by a point of parent's client area (of the screen without a parent); false
  // when it has nothing to show.
  bool Open(const TCustomForm* parent, gfx::Point at, TPopupAlignment alignment);
  // Runs messages until the menu closes; returns the chosen item, if any.
  TMenuItem* Run();
  // Closes the menu with nothing chosen.
  void Cancel();

  TPopupMenu* Menu() const { return menu_; }
  // The menu is being destroyed.
  void MenuGone();
  // Whether item is in the tree the menu shows.
  bool Involves(const TMenuItem* item) const;
  void ItemsChanged();
  TMenuWindow* Window(int i) const {
    return i >= 0 && i < LevelCount() ? levels_[i].get() : nullptr;
  }
  int LevelCount() const override { return static_cast<int>(levels_.size()); }
  TMenuLevel& Level(int i) const override { return *levels_[i]; }
  // Selects item index of level, closing what is open deeper, and takes it as Enter does.
  void ActivateItem(int level, int index);

 private:
  bool Filter(const TInputEvent& e);
  // The level under the pointer of e and the item there (-1 on its border); -1, -1 off the
  // menus. The levels are told apart in the first one's coordinates.
  std::pair<int, int> ItemUnder(const TInputEvent& e) const;
  void MouseMove(const TInputEvent& e);
  void MouseDown(const TInputEvent& e);
  void MouseUp(const TInputEvent& e);
  void KeyDown(const TInputEvent& e);
  // The pointer on item index of level (or on its border, -1).
  void Hover(int level, int index);
  void OpenSubmenu(int level, bool selectFirst) override;
  void CloseFrom(int level) override;
  void Choose(int level, int index) override;
  bool LevelHolds(int level, gfx::Point p) const override;
  void EscapeFromTheMenu() override { Cancel(); }
  void End();

  TPopupMenu* menu_;
  TMenuItem* root_;
  TTrackButton trackButton_;
  std::vector<std::unique_ptr<TMenuWindow>> levels_;
  Registration grab_;
  bool done_ = false;
  // A press outside closed the menu: its release is swallowed too, so the click goes nowhere.
  bool dismissing_ = false;
  bool showAccelerators_ = false;
  TMenuItem* chosen_ = nullptr;
};

MenuTracker* activeTracker = nullptr;

constexpr TShiftState kButtons = ssLeft | ssRight | ssMiddle;

TShiftState ButtonBit(TMouseButton b) {
  switch (b) {
    case TMouseButton::mbLeft:
      return ssLeft;
    case TMouseButton::mbRight:
      return ssRight;
    case TMouseButton::mbMiddle:
      return ssMiddle;
  }
  return 0;
}

MenuTracker::MenuTracker(TPopupMenu& menu)
    : menu_(&menu), root_(menu.Items()), trackButton_(menu.TrackButton()) {
  activeTracker = this;
}

MenuTracker::~MenuTracker() {
  End();
  levels_.clear();
  activeTracker = nullptr;
}

bool MenuTracker::Open(const TCustomForm* parent, gfx::Point at, TPopupAlignment alignment) {
  if (!root_->HasVisibleItems()) return false;
  TApplication& app = *Application;
  showAccelerators_ = app.Backend().UnderlineAccessKeys();
  auto window = std::make_unique<TMenuWindow>(root_);
  window->SetShowAccelerators(showAccelerators_);
  window->OnCaptureLost = [this] { Cancel(); };
  window->PopupAt(parent, at, alignment);
  levels_.push_back(std::move(window));
  app.CancelHint();
  app.SetCaptureControl(levels_[0].get());
  grab_ = app.GrabInput([this](const TInputEvent& e) { return Filter(e); });
  app.Backend().PlaySound("MenuPopup");
  return true;
}

TMenuItem* MenuTracker::Run() {
  TApplication& app = *Application;
  while (!done_ && !app.Terminated()) app.HandleMessage();
  End();
  return chosen_;
}

void MenuTracker::Cancel() {
  chosen_ = nullptr;
  End();
}

void MenuTracker::MenuGone() {
  menu_ = nullptr;
  root_ = nullptr;
  Cancel();
}

bool MenuTracker::Involves(const TMenuItem* item) const {
  while (item && item->Parent()) item = item->Parent();
  return !done_ && item == root_;
}

void MenuTracker::ItemsChanged() {
  for (auto& w : levels_) w->Rebuild();
}

void MenuTracker::End() {
  if (done_) return;
  done_ = true;
  TApplication& app = *Application;
  grab_.Reset();
  if (!levels_.empty() && app.CaptureControl() == levels_[0].get()) app.SetCaptureControl(nullptr);
  for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) (*it)->Hide();
}

bool MenuTracker::Filter(const TInputEvent& e) {
  using K = TInputEvent::Kind;
  if (done_) return false;
  switch (e.kind) {
    case K::MouseMove:
      if (!dismissing_) MouseMove(e);
      return true;
    case K::MouseDown:
      MouseDown(e);
      return true;
    case K::MouseUp:
      MouseUp(e);
      return true;
    case K::Wheel:  // does nothing here
    case K::KeyUp:
      return true;
    case K::KeyDown:
      if (!dismissing_) KeyDown(e);
      return true;
    case K::Deactivated:
      // The program lost the focus to another one: its menu goes, as on the desktop.
      Cancel();
      return false;
  }
  return false;
}

bool MenuTracker::LevelHolds(int level, gfx::Point p) const {
  const TMenuWindow& w = *levels_[level];
  return gfx::Rect{0, 0, w.Width(), w.Height()}.Contains(MapPoint(levels_[0].get(), &w, p));
}

std::pair<int, int> MenuTracker::ItemUnder(const TInputEvent& e) const {
  if (!e.form) return {-1, -1};
  const gfx::Point p = MapPoint(e.form, levels_[0].get(), e.pos);
  const int level = LevelAt(p);
  if (level < 0) return {-1, -1};
  const TMenuWindow& w = *levels_[level];
  return {level, w.ItemAt(MapPoint(levels_[0].get(), &w, p))};
}

void MenuTracker::MouseMove(const TInputEvent& e) {
  const auto [level, index] = ItemUnder(e);
  if (level < 0) {
    // Off the menus the deepest one shows nothing selected; its parents keep the items whose
    // submenus are open.
    levels_.back()->SetSelected(-1);
    return;
  }
  Hover(level, index);
}

void MenuTracker::Hover(int level, int index) {
  if (index < 0) return;  // the border
  TMenuWindow& w = *levels_[level];
  if (w.Selected() == index && level + 1 < LevelCount()) {
    // Back on the item whose submenu is open: the submenu stays, with nothing selected in it.
    CloseFrom(level + 2);
    levels_[level + 1]->SetSelected(-1);
    return;
  }
  CloseFrom(level + 1);
  if (!w.Selectable(index)) {
    w.SetSelected(-1);
    return;
  }
  w.SetSelected(index);
  if (w.HasSubmenu(index)) OpenSubmenu(level, false);
}

void MenuTracker::MouseDown(const TInputEvent& e) {
  if (dismissing_) return;
  const auto [level, index] = ItemUnder(e);
  if (level < 0) {
    dismissing_ = true;
    return;
  }
  Hover(level, index);
}

void MenuTracker::MouseUp(const TInputEvent& e) {
  const TShiftState button = ButtonBit(e.button);
  if (dismissing_) {
    if ((e.shift & kButtons & ~button) == 0) Cancel();
    return;
  }
  const bool chooses = e.button == TMouseButton::mbLeft ||
                       (e.button == TMouseButton::mbRight && trackButton_ == tbRightButton);
  const auto [level, index] = ItemUnder(e);
  if (!chooses || level < 0) return;
  TMenuWindow& w = *levels_[level];
  if (!w.Selectable(index)) return;
  if (w.HasSubmenu(index)) {
    Hover(level, index);
    return;
  }
  Choose(level, index);
}

void MenuTracker::KeyDown(const TInputEvent& e) {
  if (!showAccelerators_) {
    // Once the keys drive the menu, its accelerators show.
    showAccelerators_ = true;
    for (auto& w : levels_) w->SetShowAccelerators(true);
  }
  if (e.key == vk::kMenu) {
    Cancel();  // Alt leaves the menu, as on the desktop
    return;
  }
  if (NavigationKey(e.key)) return;
  // The typed character names the accelerator; without one (Ctrl held) the key's letter does.
  char32_t ch = e.text.empty() ? 0 : gfx::AcceleratorOf("&" + e.text);
  if (!ch && ((e.key >= 'A' && e.key <= 'Z') || (e.key >= '0' && e.key <= '9'))) ch = e.key;
  if (ch) Accelerator(ch);
}

void MenuTracker::ActivateItem(int level, int index) {
  CloseFrom(level + 1);
  levels_[level]->SetSelected(index);
  Activate(level, index);
}

void MenuTracker::OpenSubmenu(int level, bool selectFirst) {
  CloseFrom(level + 1);
  TMenuWindow& parent = *levels_[level];
  auto sub = std::make_unique<TMenuWindow>(parent.Item(parent.Selected()));
  sub->SetShowAccelerators(showAccelerators_);
  sub->PopupBeside(parent, parent.Selected());
  if (selectFirst) sub->SetSelected(sub->NextSelectable(-1, 1));
  levels_.push_back(std::move(sub));
}

void MenuTracker::CloseFrom(int level) {
  while (LevelCount() > level) {
    levels_.back()->Hide();
    levels_.pop_back();
  }
}

void MenuTracker::Choose(int level, int index) {
  chosen_ = levels_[level]->Item(index);
  End();
}

}  // namespace

TPopupMenu::TPopupMenu(TComponent* owner)
    : TPopupMenuBase(owner), items_(std::make_unique<TMenuItem>(nullptr)) {
  items_->menu_ = this;
}

TPopupMenu::~TPopupMenu() {
  if (activeTracker && activeTracker->Menu() == this) activeTracker->MenuGone();
}

void TPopupMenu::Popup(int x, int y) {
  if (!Application || activeTracker || Application->Terminated()) return;
  TApplication& app = *Application;
  try {
    OnPopup(this);
    TMenuItem* chosen = nullptr;
    {
      // The point is the screen's; the menu opens over the window of the control that asked.
      const TControl* from = PopupComponent();
      const TCustomForm* parent = from ? from->ParentForm() : nullptr;
      const gfx::Point at =
          gfx::Point{x, y} - (parent ? parent->BoundsRect().TopLeft() : gfx::Point{});
      MenuTracker tracker(*this);
      if (!tracker.Open(parent, at, alignment_)) return;
      // This menu may be destroyed while it is open; nothing of it is used after Run.
      chosen = tracker.Run();
    }
    // The menu has closed; now its item runs.
    if (!chosen) return;
    app.Backend().PlaySound("MenuCommand");
    chosen->Click();
  } catch (const std::exception& e) {
    app.HandleException(e);
  }
}

bool TPopupMenu::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0 || activeTracker) return false;
  TMenuItem* item = items_->FindShortCut(shortCut);
  if (!item) return false;
  item->Click();
  return true;
}

std::vector<TComponent*> TPopupMenu::GetChildren(TComponent* root) const {
  return items_->GetChildren(root);
}

bool TPopupMenu::IsTracking() {
  return activeTracker != nullptr;
}

TMenuWindow* TPopupMenu::TrackedWindow(int level) {
  return activeTracker ? activeTracker->Window(level) : nullptr;
}

bool TPopupMenu::ActivateTracked(int level, int index) {
  TMenuWindow* w = TrackedWindow(level);
  if (!w || index < 0 || index >= w->ItemCount()) return false;
  activeTracker->ActivateItem(level, index);
  return true;
}

void TPopupMenu::ItemChanged(TMenuItem* item, bool structure) {
  if (!activeTracker || !activeTracker->Involves(item)) return;
  if (structure)
    activeTracker->Cancel();
  else
    activeTracker->ItemsChanged();
}

void TPopupMenu::PopupEntries(const std::vector<Entry>& entries, gfx::Point screenPos,
                              TControl* from) {
  TPopupMenu menu(nullptr);
  menu.SetPopupComponent(from);
  for (const Entry& entry : entries) {
    auto* item = new TMenuItem(nullptr);
    menu.Items()->Add(item);
    item->SetCaption(entry.caption);
    item->SetEnabled(entry.enabled);
    if (entry.action) item->OnClick.handler = [action = entry.action](TComponent*) { action(); };
  }
  menu.Popup(screenPos.x, screenPos.y);
}
