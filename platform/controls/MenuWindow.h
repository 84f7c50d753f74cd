#pragma once

#include <functional>
#include <vector>

#include "platform/controls/MenuLevel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/wm/CustomForm.h"

// One open level of a popup menu: a borderless window above everything that shows the visible
// sub-items of an item as the desktop draws its menus (menu colours, a raised border, etched
// separators and disabled items, the selected item highlighted). It never takes the focus; the
// menu's tracking gives it the mouse and the keys.
class TMenuWindow : public TCustomForm, public TMenuLevel {
 public:
  explicit TMenuWindow(TMenuItem* parentItem);

  TMenuItem* ParentItem() const { return parentItem_; }
  // The items shown, in order; the indices count these.
  int ItemCount() const override { return static_cast<int>(rows_.size()); }
  TMenuItem* Item(int i) const { return rows_[i].item; }
  gfx::Rect ItemRect(int i) const;  // screen coordinates
  // The item at a point of the client area; -1 on the border or off the window.
  int ItemAt(gfx::Point p) const;
  // Enabled and no separator: what the mouse and the keys may select.
  bool Selectable(int i) const override;
  bool ItemEnabled(int i) const override { return Selectable(i); }
  bool HasSubmenu(int i) const override;
  std::string ItemCaption(int i) const override { return rows_[i].item->Caption(); }
  int Selected() const override { return selected_; }
  void SetSelected(int i) override;
  void SetShowAccelerators(bool v);

  // Lays the items out again after they changed, keeping the window's top-left corner.
  void Rebuild();
  // Shows the window by a point of parent's client area (of the screen without a parent), kept on
  // the screen: when it would pass the right (bottom) edge it goes to the other side of the
  // point where there is room.
  void PopupAt(const TCustomForm* parent, gfx::Point at, TPopupAlignment alignment);
  // Shows the window as the submenu of item i of parent: beside it on the right, or on the left
  // when there is no room, its first item level with that item, moved up to stay on the screen.
  void PopupBeside(const TMenuWindow& parent, int i);

  void Paint(gfx::Canvas& canvas) override;
  void CaptureLost() override;
  // A popup menu with the keyboard while it is open; its items are menu items, selected and
  // focused as the keys and the mouse select them, and an item's action is Enter on it.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  int AccessibleItemCount() const override { return ItemCount(); }
  void GetAccessibleItemInfo(int item, TAccessibleInfo& info) const override;
  gfx::Rect AccessibleItemRect(int item) const override { return ClientItemRect(item); }
  bool DoAccessibleItemAction(int item) override;
  int AccessibleFocusedItem() const override { return selected_; }
  // The tracking lost the mouse (an error box, another capture): the menu closes.
  std::function<void()> OnCaptureLost;

 protected:
  void CreateParams(backend::WindowParams& params) override;

 private:
  struct Row {
    TMenuItem* item;
    int top;  // client coordinates
    int height;
  };

  gfx::Font ItemFont(const TMenuItem& item) const;
  gfx::Rect ClientItemRect(int i) const;
  gfx::Size Layout();  // fills rows_; the window size they need
  void PaintItem(gfx::Canvas& canvas, int i);

  TMenuItem* parentItem_;
  std::vector<Row> rows_;
  int textWidth_ = 0;      // the widest caption
  int shortCutWidth_ = 0;  // the widest shortcut text
  int selected_ = -1;
  bool showAccelerators_ = false;
};
