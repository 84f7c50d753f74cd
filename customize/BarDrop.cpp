/*
 * Carries out the drops of customize mode on the item lists behind bars and menus. DropOnBar asks
 * AcceptsDrop first, then inserts new items or moves an existing one, and finally reassigns the
 * list's hot keys. DropOffBars handles a release outside the bars by deleting the dragged item.
 * New and moved items may be stamped with the layout's session count, which SessionOf finds
 * through the list's holder.
 */
#include "customize/BarDrop.h"

#include <algorithm>

#include "commands/Action.h"
#include "layout/ActionBars.h"
#include "layout/ActionClients.h"

namespace {

// The layout's session count, the clock of personalized menus.
int SessionOf(const TActionClients& list) {
  // Goes from the list's holder to its entry and on to the collection of bars; a break in that
  // chain gives session 0.
  TActionBarItem* entry = list.Holder() ? list.Holder()->Entry() : nullptr;
  auto* bars = entry ? dynamic_cast<TActionBars*>(entry->Collection()) : nullptr;
  return bars ? bars->SessionCount() : 0;
}

// Whether list is item's own list of sub-items or lies below it.
bool Inside(const TActionClients& list, const TActionClientItem& item) {
  // Climbs from holder to holder until it meets item or a holder that is not an item. AcceptsDrop
  // uses this to keep an item from being moved into its own subtree.
  for (TActionClient* holder = list.Holder(); holder;) {
    if (holder == &item) return true;
    auto* parent = dynamic_cast<TActionClientItem*>(holder);
    if (!parent) return false;
    TActionClients* up = parent->ParentList();
    holder = up ? up->Holder() : nullptr;
  }
  return false;
}

TActionClientItem* InsertCommand(TActionClients& list, int index, TCustomAction* action,
                                 int lastSession) {
  TActionClientItem* item = list.Insert(index);
  item->SetAction(action);
  item->SetLastSession(lastSession);
  return item;
}

void MoveItem(TActionClientItem& item, const TDropPlace& place) {
  TActionClients& list = *place.list;
  if (item.ParentList() == &list) {
    // In front of itself or of the item after it is where it already is.
    const int from = item.Index();
    // Taking the item out shifts later items down by one: from 2, a drop at 5 lands at 4, and a
    // drop at 3 gives 2, which is no move.
    const int to = place.index > from ? place.index - 1 : place.index;
    if (&item != place.item && to != from) item.SetIndex(to);
    return;
  }
  // The item must join the new list first, since the index is a position in that list.
  item.SetCollection(&list);
  item.SetIndex(place.index);
  item.SetLastSession(SessionOf(list));
}

}  // namespace

std::string TDragPayload::Text() const {
  switch (kind) {
    case Commands:
      return actions.empty() ? std::string() : actions.front()->Caption();
    case Category:
      return caption;
    case Item:
      return item ? item->Caption() : std::string();
    case NewSeparator:
      return "-";
  }
  return {};
}

bool CanDragItem(const TActionClientItem& item) {
  const TActionBarItem* entry = item.Entry();
  const TActionClients* list = item.ParentList();
  // A missing entry or list does not forbid the drag; where present, each must allow it too.
  return (item.ChangesAllowed() & caMove) && (!entry || (entry->ChangesAllowed() & caMove)) &&
         (!list || list->Customizable());
}

bool AcceptsDrop(const TDragPayload& payload, const TDropPlace& place) {
  if (!place.list || !place.list->Customizable()) return false;
  switch (payload.kind) {
    case TDragPayload::Commands:
      return !payload.actions.empty();
    case TDragPayload::Category:
      return !payload.caption.empty() && !payload.actions.empty();
    case TDragPayload::Item:
      return payload.item && !Inside(*place.list, *payload.item);
    case TDragPayload::NewSeparator:
      return true;
  }
  return false;
}

void DropOnBar(const TDragPayload& payload, const TDropPlace& place) {
  if (!AcceptsDrop(payload, place)) return;
  TActionClients& list = *place.list;
  // An index past the end appends: 9 in a list of three becomes 3.
  const int index = std::clamp(place.index, 0, list.Count());
  const int session = SessionOf(list);
  const bool onItem = place.item != nullptr;
  // A list held by an item is a menu's; otherwise it is the top level of a bar.
  const bool inMenu = dynamic_cast<TActionClientItem*>(list.Holder()) != nullptr;
  switch (payload.kind) {
    case TDragPayload::Commands:
      // With the index fixed, A, B, C end up as C, B, A in front of the item; with it growing by i
      // they stay A, B, C.
      for (std::size_t i = 0; i < payload.actions.size(); ++i) {
        if (onItem)
          InsertCommand(list, index, payload.actions[i], session);
        else
          InsertCommand(list, index + static_cast<int>(i), payload.actions[i], 0);
      }
      break;
    case TDragPayload::Category:
      if (place.toolbar) {
        for (TCustomAction* action : payload.actions) InsertCommand(list, index, action, 0);
      } else {
        TActionClientItem* heading = list.Insert(index);
        heading->SetCaption(payload.caption);
        if (onItem && inMenu) {
          heading->SetUsageCount(1);
          heading->SetLastSession(session);
        }
        TActionClients& sub = heading->Items();
        // Inserting at the current count appends, so the commands keep their category order under
        // the heading.
        for (TCustomAction* action : payload.actions)
          InsertCommand(sub, sub.Count(), action, session);
      }
      break;
    case TDragPayload::Item:
      // The place is rebuilt to hand MoveItem the clamped index.
      MoveItem(*payload.item, {&list, index, place.item, place.toolbar});
      break;
    case TDragPayload::NewSeparator:
      list.Insert(index)->SetCaption("-");
      break;
  }
  list.AssignHotKeys();
}

void DropOffBars(const TDragPayload& payload) {
  if (payload.kind != TDragPayload::Item || !payload.item) return;
  TActionClientItem& item = *payload.item;
  TActionClients* list = item.ParentList();
  // Only the item's own flags count here; its entry's are not consulted.
  if (!list || !(item.ChangesAllowed() & caDelete)) return;
  list->Delete(item.Index());
}
