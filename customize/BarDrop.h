#pragma once

#include <string>
#include <vector>

class TActionClientItem;
class TActionClients;
class TCustomAction;

// What a drag in customize mode carries onto the bars.
struct TDragPayload {
  enum Kind {
    Commands,      // commands out of the dialog's command list, in list order
    Category,      // a whole category: its commands, in list order, under its name
    Item,          // an item of a bar or an open menu, moved with its sub-items
    NewSeparator,  // the dialog's new separator
  };
  Kind kind = Commands;
  std::vector<TCustomAction*> actions;  // Commands, Category
  // Category: the caption of the heading it becomes; empty for the rows that are no category,
  // which offer nothing a bar takes.
  std::string caption;
  TActionClientItem* item = nullptr;  // Item

  // What the drag image says: a command's caption, the category, the item's caption.
  std::string Text() const;
};

// Where on a bar or in an open menu a drop lands.
struct TDropPlace {
  TActionClients* list = nullptr;     // the items the bar or menu shows
  int index = 0;                      // the place in list: in front of the item there
  TActionClientItem* item = nullptr;  // the item under the pointer; nullptr on an empty part
  bool toolbar = false;               // a toolbar's list: a category becomes buttons there
};

// Whether a bar item may be picked up, as its own and its entry's ChangesAllowed say.
bool CanDragItem(const TActionClientItem& item);

// Whether place takes payload: a customizable list; commands; a category with a caption; an
// item anywhere but inside itself; the new separator.
bool AcceptsDrop(const TDragPayload& payload, const TDropPlace& place);

// Drops payload at place (which accepts it), then makes the accelerators of place's list
// unique. Commands dropped on an item go in front of it, each in front of the one dropped before
// (the last comes first); on an empty part they go in list order. A category becomes a heading
// with its commands on the menu bar and in menus, and buttons (the last first) on a toolbar. An
// item moves with its sub-items, and one released on itself stays. Usage: commands dropped on an
// item and the commands of a category dropped on the menu bar or into a menu count as used in
// this session (a category dropped on an item of a menu also makes its heading used once); an
// item moved from another list counts as used in this session.
void DropOnBar(const TDragPayload& payload, const TDropPlace& place);

// A drag released where no bar or menu is: a bar item is removed with its sub-items when its
// ChangesAllowed lets it be deleted; anything else is let go.
void DropOffBars(const TDragPayload& payload);
