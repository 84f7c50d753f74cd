#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/MenuItem.h"
#include "platform/gfx/Geometry.h"
#include "platform/wm/PopupMenuBase.h"

class TMenuWindow;

enum TPopupAlignment { paLeft, paRight, paCenter };
enum TTrackButton { tbRightButton, tbLeftButton };

// A context menu as the desktop draws it. Popup opens it and tracks it modally: the pointer is
// grabbed and every key and click goes to the menu until an item is chosen or the menu is
// dismissed (Escape, a click outside, the window losing the focus). The menu closes first; then
// the chosen item's OnClick runs, and an error escaping it is reported by the application.
class TPopupMenu : public TPopupMenuBase {
  COMANDOS_CLASS(TPopupMenu, TPopupMenuBase)
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  // The root item, whose sub-items are the menu's entries.
  TMenuItem* Items() const { return items_.get(); }
  // Where the menu goes relative to the point Popup is given: its left edge there, its right
  // edge there, or centred on it.
  TPopupAlignment Alignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment v) { alignment_ = v; }
  // tbRightButton: a release of either button chooses; tbLeftButton: only the left one.
  TTrackButton TrackButton() const { return trackButton_; }
  void SetTrackButton(TTrackButton v) { trackButton_ = v; }
  // Runs before the menu shows, so that the items can follow the moment.
  TNotifyEvent OnPopup;

  // Screen coordinates; the menu is kept on the screen. Returns once the menu has closed and
  // the chosen item (if any) has run. Nothing opens while another menu is open.
  void Popup(int x, int y) override;
  // Clicks the first enabled item with this shortcut; nothing while a menu is open.
  bool IsShortCut(TShortCut shortCut) override;

  std::vector<TComponent*> GetChildren(TComponent* root) const override;

  // Whether a popup menu is open now; no shortcut is dispatched while one is.
  static bool IsTracking();
  // The window of an open level, the menu itself at 0 and each open submenu after it; nullptr
  // beyond the deepest or when no menu is open.
  static TMenuWindow* TrackedWindow(int level);
  // Item index of an open level as Enter takes it: it opens its submenu or is chosen. False
  // when no such level is open.
  static bool ActivateTracked(int level, int index);

  // A menu built from data for one showing, such as a text field's edit menu: "-" is a
  // separator, and choosing an entry runs its action. It opens over the window of from, the
  // control that asked for it.
  struct Entry {
    std::string caption;
    bool enabled = true;
    std::function<void()> action;
  };
  static void PopupEntries(const std::vector<Entry>& entries, gfx::Point screenPos,
                           TControl* from = nullptr);

 private:
  friend class TMenuItem;
  // An item changed; an open menu that shows it follows.
  static void ItemChanged(TMenuItem* item, bool structure);

  std::unique_ptr<TMenuItem> items_;
  TPopupAlignment alignment_ = paLeft;
  TTrackButton trackButton_ = tbRightButton;
};
