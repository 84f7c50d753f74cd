/*
 * Edits an open popup menu from the keyboard by changing the item list behind it. CustomizeMenuKey
 * filters the key, settles which menu level it applies to and finds the selected item there;
 * Delete and Move or the list itself then do the work. Since a list change makes the menu's
 * controls anew, the selection is set again by list index afterwards.
 */
#include "customize/MenuKeys.h"

#include <algorithm>

#include "layout/ActionClients.h"
#include "layout/ActionPopupMenu.h"
#include "layout/MenuSession.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/core/Exception.h"
#include "platform/wm/MessageBox.h"

namespace {

// Shows the item at index of menu's list as the selection, once the menu has made its controls
// anew.
void SelectIndex(TActionPopupMenu& menu, int index) {
  const auto& controls = menu.ItemControls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i]->ActionClient().Index() == index) menu.SetSelected(static_cast<int>(i));
}

void Delete(TActionPopupMenu& menu, TActionClientItem& item) {
  if (!(item.ChangesAllowed() & caDelete))
    throw EActionError("You are not allowed to delete this item");
  // Read up front, since item must not be touched once the list has deleted it.
  TActionClients& list = *item.ParentList();
  const int index = item.Index();
  if (item.HasItems()) {
    // The box needs the pointer and the keys, which the menus hold: they close first.
    TMenuSession::End();
    if (MessageDlg("Item " + item.Caption() + " has subitems, delete anyway?", mtConfirmation,
                   mbOKCancel) == mrOk)
      list.Delete(index);
    return;
  }
  list.Delete(index);
  // The item that closed the gap is selected, or the new last one: deleting index 3 of 4 leaves 3
  // items and selects min(3, 2) = 2.
  if (list.Count() > 0) SelectIndex(menu, std::min(index, list.Count() - 1));
}

void Move(TActionPopupMenu& menu, TActionClientItem& item, int step) {
  TActionClients& list = *item.ParentList();
  if (list.Count() < 2) return;
  // Adding Count() keeps the remainder from going negative: among 5 items, up from 0 gives (0 - 1
  // + 5) % 5 = 4, and down from 4 gives 10 % 5 = 0.
  const int to = (item.Index() + step + list.Count()) % list.Count();
  // Both the item and the one whose place it takes must allow moving, and both are checked before
  // the list changes.
  for (TActionClientItem* i : {&item, list.ActionClients(to)})
    if (!(i->ChangesAllowed() & caMove))
      throw EActionError("Item " + i->Caption() + " is not allowed to be moved");
  item.SetIndex(to);
  SelectIndex(menu, to);
}

}  // namespace

bool CustomizeMenuKey(TCustomActionBar& bar, std::uint16_t key, TShiftState shift) {
  auto* menu = dynamic_cast<TActionPopupMenu*>(&bar);
  if (!menu) return false;
  const TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
  const bool ctrl = mods == ssCtrl;
  const bool plain = mods == 0;
  const bool edit = (plain && (key == vk::kDelete || key == vk::kSubtract)) ||
                    (ctrl && (key == vk::kUp || key == vk::kDown || key == vk::kRight));
  if (!edit) return false;
  // A submenu that opened under the pointer without a selection leaves the keys to the item
  // it opened from.
  if (menu->Selected() < 0 && menu->Level() > 0 && TMenuSession::Active()) {
    TMenuSession& session = TMenuSession::Current();
    const int level = menu->Level();
    menu = &session.Menu(level - 1)->Menu();
    session.CloseFrom(level);
  }
  TMenuItemControl* selected = menu->ItemControl(menu->Selected());
  // With nothing selected the key still counts as handled.
  if (!selected) return true;
  TActionClientItem& item = selected->ActionClient();
  const int index = item.Index();
  switch (key) {
    case vk::kDelete:
      Delete(*menu, item);
      break;
    case vk::kUp:
    case vk::kDown:
      Move(*menu, item, key == vk::kUp ? -1 : 1);
      break;
    case vk::kSubtract:
      item.ParentList()->Insert(index)->SetCaption("-");
      // The separator took the item's old index, so the item itself is now one further on and
      // stays selected.
      SelectIndex(*menu, index + 1);
      break;
    case vk::kRight:
      if (item.Action() || item.HasItems() || item.Separator()) break;
      item.Items().Add();
      SelectIndex(*menu, index);
      TMenuSession::Current().OpenSubmenu(menu->Level(), true);
      break;
  }
  return true;
}
