#pragma once

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/wm/ControlTypes.h"

// An entry of a popup menu: a command, a separator (caption "-") or the heading of a submenu
// (an item with sub-items). The sub-items are this item's children in the stream, and this item
// frees them when it goes; items owned by a window leave it when their parent item frees them.
class TMenuItem : public TComponent {
  COMANDOS_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  // "&" marks the accelerator letter.
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  bool IsLine() const { return caption_ == "-"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  // Shown in bold: what a double click on the owner would do.
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Shown right-aligned as its text; clicks the item when typed outside the open menu.
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  // Kept for the stream; this menu draws no glyphs.
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; }

  // The sub-items, in order.
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int i) const { return items_[i]; }
  // Appends item, taking it from its previous parent. Throws EInvalidOperation when item is
  // this item or one of its parents.
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  TMenuItem* Parent() const { return parent_; }
  // Whether a menu showing this item opens a submenu for it.
  bool HasVisibleItems() const;
  // The first item of this subtree, this one included, that is enabled along with its parents
  // and has the shortcut; nullptr when none.
  TMenuItem* FindShortCut(TShortCut shortCut);

  // Runs OnClick when the item is enabled.
  virtual void Click();
  TNotifyEvent OnClick;

  // In the stream an item's parent is its menu (for the top-level items) or its parent item.
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  std::vector<TComponent*> GetChildren(TComponent* root) const override;

 private:
  friend class TPopupMenu;
  // Tells an open menu that shows this item that it changed (structure: items came, went, or
  // were shown or hidden).
  void Changed(bool structure);

  std::string caption_;
  bool checked_ = false;
  bool default_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  TShortCut shortCut_ = 0;
  int imageIndex_ = -1;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TComponent* menu_ = nullptr;  // set on a menu's root item: the menu
};

// The text of a shortcut: "Shift+", "Ctrl+", "Alt+" as their bits are set, then the key's name
// (a letter or digit by itself, "Del", "F5", ...). Empty for 0 or a key without a name.
std::string ShortCutToText(TShortCut shortCut);
