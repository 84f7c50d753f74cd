// Thousands of random customizations of the real layout, made the ways the dialog and the bars
// let a user make them, with the layout checked after every one and written to the layout file
// and read back by a new window every so often.
#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "customize/BarDrop.h"
#include "customize/CustomizeDrag.h"
#include "layout/ActionControl.h"
#include "layout/ActionPopupMenu.h"
#include "layout/Personalization.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/CheckListBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/TabControl.h"
#include "platform/gfx/Font.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"
#include "tests/customize/CustomizeFixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro of its own, Clang through __has_feature, so
// both are asked.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The sanitizers make every step several times slower.
constexpr int kSteps = kSanitized ? 250 : 500;
// Steps between two writes of the layout file, each read back by a new window.
constexpr int kRoundTrip = 50;
// Past this many items in the layout, removing weighs more than adding.
constexpr int kCrowded = 70;
// Indices into the manager's ActionBars, used with Entry() and with the layout file's designed
// entries.
constexpr int kMenuBarEntry = 3;
constexpr int kToolBarEntry = 6;

using Bytes = std::vector<std::uint8_t>;

// Because a heading must already have sub-items, callers can go on to Items() for its list. An
// item with a caption but no sub-items does not count.
bool IsHeading(const TActionClientItem& item) {
  return !item.Action() && !item.Separator() && item.HasItems();
}

// Where a list is in the layout: its entry, then the index of each item on the way down.
std::string Path(const TActionClients& list) {
  // Climbs from the list to its entry and puts each index in front, so the text reads from the top
  // down. For the list under item 2 of the menu under item 1 of entry 3, path grows from "/2" to
  // "/1/2" and the result is "entry 3/1/2". A chain that ends without an entry gives "entry -1".
  std::string path;
  const TActionClient* holder = list.Holder();
  while (auto* item = dynamic_cast<const TActionClientItem*>(holder)) {
    path = "/" + std::to_string(item->Index()) + path;
    holder = item->ParentList() ? item->ParentList()->Holder() : nullptr;
  }
  return "entry " + std::to_string(holder ? holder->Index() : -1) + path;
}

std::string ItemText(const TActionClientItem& item) {
  const std::string what = item.Action() ? item.Action()->Name() : "'" + item.Caption() + "'";
  return what + " at " + (item.ParentList() ? Path(*item.ParentList()) : "nowhere") + ":" +
         std::to_string(item.Index());
}

// The items of a list, their commands or captions and their sub-items, as one text.
std::string Shape(const TActionClients* list) {
  // A null list and an empty one both give "", so they compare equal. A heading "&Mais" holding
  // the command Action1 gives "'&Mais'(Action1 ) ", with a space after each item.
  std::string shape;
  if (!list) return shape;
  for (int i = 0; i < list->Count(); ++i) {
    const TActionClientItem& item = *list->ActionClients(i);
    shape += item.Action() ? item.Action()->Name() : "'" + item.Caption() + "'";
    if (item.HasItems()) shape += "(" + Shape(item.ExistingItems()) + ")";
    shape += " ";
  }
  return shape;
}

Bytes ReadFile(const std::string& name) {
  // Binary mode keeps the bytes as they are on disk, which the comparison in RoundTrip needs. A
  // file that cannot be opened reads as empty.
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RandomCustomizeTest : public CustomizeFixture,
                            public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    // The layout file read at start-up leaves a designed copy to reset from.
    ReloadWithLayoutFile();
    OpenDialog();
  }
  void TearDown() override {
    // A test that stops at a failure can leave menus open, so the session is ended here whatever
    // the last step did.
    TMenuSession::End();
    manager->ActionBars().SetHintShortCuts(true);  // the setting is the whole program's
  }

  // Opens the dialog apart from a smaller main window, so that it hides none of the bars; the
  // menus open without animation, which would only take time here.
  void OpenDialog() {
    form->SetBounds(0, 0, 640, 300);
    menuBar->SetAnimationStyle(asNone);
    Open();
    ASSERT_NE(Dialog(), nullptr);
    // The bottom right corner of the 1024 by 768 screen, the same size that Reachable tests
    // against.
    Dialog()->SetBounds(1024 - Dialog()->Width(), 768 - Dialog()->Height(), Dialog()->Width(),
                        Dialog()->Height());
    Settle();
  }

  // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing from the generator.
  int Random(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Random(100) < percent; }
  template <class T>
  T Pick(const std::vector<T>& v) {
    // The vector must not be empty, as Random(0) would still give index 0. Callers either test for
    // that first or pass a list that holds at least one fixed entry.
    return v[Random(static_cast<int>(v.size()))];
  }

  // The binary form serves for exact comparison; Text turns the same bytes into something readable
  // for a failure message.
  Bytes Stream() const { return stream::WriteBinary(stream::WriteComponent(*manager)); }
  static std::string Text(const Bytes& bytes) {
    return stream::WriteText(stream::ReadBinary(bytes));
  }

  // The lists a user drops into: the menu bar's, the menus and submenus that open from its
  // headings, and the toolbar's while it shows.
  std::vector<TActionClients*> DropLists() const {
    // The vector grows while it is walked, so the outer loop goes by index: each list adds the
    // lists of its own headings behind it. The limit of 1000 ends the walk if a heading ever came
    // to contain itself.
    std::vector<TActionClients*> lists{&MenuBarItems()};
    for (std::size_t i = 0; i < lists.size() && lists.size() < 1000; ++i)
      for (TCollectionItem* c : lists[i]->ItemList())
        if (auto* item = static_cast<TActionClientItem*>(c); IsHeading(*item))
          lists.push_back(&item->Items());
    if (toolBar->Visible()) lists.push_back(&ToolBarItems());
    return lists;
  }
  std::vector<TActionClientItem*> DraggableItems() const {
    std::vector<TActionClientItem*> items;
    for (TActionClients* list : DropLists())
      for (TCollectionItem* c : list->ItemList())
        if (auto* item = static_cast<TActionClientItem*>(c); CanDragItem(*item))
          items.push_back(item);
    return items;
  }
  // Counts sub-items at every depth, and a null list as 0. A list of one command and one heading
  // with three commands gives 1 + (1 + 3) = 5.
  int ItemCount(const TActionClients* list) const {
    int n = 0;
    if (list)
      for (int i = 0; i < list->Count(); ++i)
        n += 1 + ItemCount(list->ActionClients(i)->ExistingItems());
    return n;
  }
  // Covers the two bars a user edits here and only steers the weights in Step. The exact checks
  // use TotalItems, which goes through all entries.
  int LayoutSize() const { return ItemCount(&MenuBarItems()) + ItemCount(&ToolBarItems()); }

  std::vector<TCustomAction*> Commands() const {
    std::vector<TCustomAction*> commands;
    for (TContainedAction* a : manager->Actions())
      if (auto* c = dynamic_cast<TCustomAction*>(a)) commands.push_back(c);
    return commands;
  }
  // The category rows as the dialog lists them, "(All Actions)" as an empty name last.
  std::vector<std::string> Categories() const {
    std::vector<std::string> rows;
    // A category appears once, in the order in which its first command comes up.
    for (TCustomAction* c : Commands())
      if (std::ranges::find(rows, c->Category()) == rows.end()) rows.push_back(c->Category());
    rows.push_back("(All Actions)");
    return rows;
  }
  std::vector<TCustomAction*> CommandsOf(const std::string& row) const {
    std::vector<TCustomAction*> commands;
    for (TCustomAction* c : Commands())
      if (row == "(All Actions)" || c->Category() == row) commands.push_back(c);
    return commands;
  }

  // What a drag out of the dialog or off a bar carries.
  TDragPayload RandomPayload() {
    TDragPayload payload;
    const std::vector<TActionClientItem*> items = DraggableItems();
    // Without a draggable item the roll stops at 2, which keeps the default case from picking out
    // of an empty vector.
    switch (Random(items.empty() ? 3 : 4)) {
      case 0: {
        payload.kind = TDragPayload::Commands;
        // Each command joins with a chance of 40 percent, so the payload can also be empty; Drop
        // then expects no new item.
        for (TCustomAction* c : CommandsOf(Pick(Categories())))
          if (Chance(40)) payload.actions.push_back(c);
        break;
      }
      case 1: {
        payload.kind = TDragPayload::Category;
        const std::string row = Pick(Categories());
        // Neither "(All Actions)" nor "(No Category)" names a category.
        if (row != "(All Actions)") payload.caption = row;
        payload.actions = CommandsOf(row);
        break;
      }
      case 2:
        payload.kind = TDragPayload::NewSeparator;
        break;
      default:
        payload.kind = TDragPayload::Item;
        payload.item = Pick(items);
        break;
    }
    return payload;
  }
  // Makes both kinds of place: one on an item, with the index before or after it, and one with no
  // item. For item 4 the first kind gives index 4 or 5.
  TDropPlace RandomPlace() {
    TActionClients* list = Pick(DropLists());
    TDropPlace place{list, 0, nullptr, list == &ToolBarItems()};
    if (list->Count() > 0 && Chance(70)) {
      const int i = Random(list->Count());
      place.item = list->ActionClients(i);
      place.index = i + Random(2);  // the first half of the item or the second
    } else {
      // Count() + 1 choices, so the end of the list is included; an empty list gives 0.
      place.index = Random(list->Count() + 1);
    }
    return place;
  }
  static std::string Describe(const TDragPayload& payload) {
    switch (payload.kind) {
      case TDragPayload::Commands: {
        std::string names = "commands";
        for (TCustomAction* c : payload.actions) names += " " + c->Name();
        return names;
      }
      case TDragPayload::Category:
        return "category '" + payload.caption + "'";
      case TDragPayload::Item:
        return "item " + ItemText(*payload.item);
      case TDragPayload::NewSeparator:
        return "new separator";
    }
    return {};
  }

  // The actions.

  void Drop() {
    // Calls the drop functions directly, without the pointer; DragOnScreen covers the way through
    // the mouse. The drop is made even where it is refused, to see that a refused one leaves the
    // count alone.
    const TDragPayload payload = RandomPayload();
    const TDropPlace place = RandomPlace();
    // Logged before the drop, because the description of an item names the place it is still at.
    Log("drop " + Describe(payload) + " on " + Path(*place.list) + ":" +
        std::to_string(place.index) + (place.item ? " (on an item)" : ""));
    // Asked before the drop, which changes the very layout the answer depends on.
    const bool accepts = AcceptsDrop(payload, place);
    const int before = TotalItems();
    DropOnBar(payload, place);
    if (accepts) received_ = place.list;
    Settle();
    // New items come; an item that moves takes its sub-items along.
    const int n = static_cast<int>(payload.actions.size());
    // Zero stands for a refused drop and for an item that only moves. A category with 4 commands
    // adds 5 items to a menu, the heading included, but 4 to the toolbar, which takes the commands
    // without a heading.
    int added = 0;
    if (accepts && payload.kind == TDragPayload::Commands) added = n;
    if (accepts && payload.kind == TDragPayload::Category) added = place.toolbar ? n : n + 1;
    if (accepts && payload.kind == TDragPayload::NewSeparator) added = 1;
    ExpectItems(before + added);
  }

  void DropOff() {
    const std::vector<TActionClientItem*> items = DraggableItems();
    if (items.empty()) return Log("nothing to drop off the bars");
    TDragPayload payload;
    payload.kind = TDragPayload::Item;
    payload.item = Pick(items);
    Log("drop off the bars " + Describe(payload));
    const int before = TotalItems();
    // Worked out before the drop, since the item may be gone after it. An item without caDelete is
    // expected to stay, with everything below it.
    const int removed = payload.item->ChangesAllowed() & caDelete ? Subtree(*payload.item) : 0;
    DropOffBars(payload);
    Settle();
    ExpectItems(before - removed);
  }

  // Every item of the layout, at every depth.
  int TotalItems() const {
    int n = 0;
    for (int i = 0; i < manager->ActionBars().Count(); ++i)
      n += ItemCount(Entry(i).ExistingItems());
    return n;
  }
  int Subtree(const TActionClientItem& item) const { return 1 + ItemCount(item.ExistingItems()); }
  // Keeps the first problem found; a later count would only hide the cause.
  void ExpectItems(int expected) {
    if (problem_.empty() && TotalItems() != expected)
      problem_ = "the layout holds " + std::to_string(TotalItems()) + " items instead of " +
                 std::to_string(expected);
  }

  // Whether the pointer reaches c at the screen point p: c shows there, within its window, on
  // the screen (a crowded menu bar reaches past its window's edge).
  static bool Reachable(const TControl& c, gfx::Point p) {
    return c.Showing() && gfx::Rect{0, 0, 1024, 768}.Contains(p) &&
           c.ParentForm()->BoundsRect().Contains(p);
  }
  // Points of the items of a bar or open menu that show on the screen.
  std::vector<gfx::Point> ItemPoints(const TCustomActionBar& bar, bool draggable = false) {
    std::vector<gfx::Point> points;
    for (std::size_t i = 0; i < bar.ItemControls().size(); ++i) {
      const TCustomActionControl& c = *bar.ItemControls()[i];
      if (!c.Showing() || (draggable && !CanDragItem(c.ActionClient()))) continue;
      // The fraction is 0.1 or 0.9, near one end of the item or the other, so that drops before
      // and after it both occur.
      const gfx::Point p = ItemPoint(bar, static_cast<int>(i), 0.1 + 0.8 * Random(2));
      if (Reachable(c, p)) points.push_back(p);
    }
    return points;
  }
  std::vector<TCustomActionBar*> ShownBars() const {
    std::vector<TCustomActionBar*> bars{menuBar};
    if (toolBar->Visible()) bars.push_back(toolBar);
    return bars;
  }
  // Bars contribute the points of their reachable items, plus their empty part where the last item
  // shows. The three places off the bars are added regardless, so Pick has something to choose
  // from.
  gfx::Point RandomTarget() {
    std::vector<gfx::Point> targets;
    for (TCustomActionBar* bar : ShownBars()) {
      for (gfx::Point p : ItemPoints(*bar)) targets.push_back(p);
      if (!bar->ItemControls().empty() && bar->ItemControls().back()->Showing())
        targets.push_back(EmptyPoint(*bar));
    }
    // Places that are no bar: the work area, a field, the dialog.
    targets.push_back(form->ClientToScreen({300, 200}));
    targets.push_back(Centre(*Find<TLabeledEdit>("LabeledEdit" + std::to_string(1 + Random(3)))));
    targets.push_back(Centre(*Dialog()));
    return Pick(targets);
  }

  // Drags from a point to a random place (into a menu that opens on the way, now and then), and
  // releases there or cancels with Esc.
  void DragOnScreen(gfx::Point from) {
    display.AdvanceTime(1000);
    display.MouseDown(backend::MouseButton::Left, from);
    Settle();
    // A short move first, so that the drag can begin at its source before the pointer jumps to the
    // target. Whether one did begin is not taken for granted: everything below asks Dragging().
    display.MoveMouse({from.x + 8, from.y + 8});
    Settle();
    display.MoveMouse(RandomTarget());
    Settle();
    // On into menus that opened on the way, and their submenus.
    for (int i = 0; i < 3 && OpenMenu() && Chance(60); ++i) {
      const std::vector<gfx::Point> points =
          ItemPoints(*OpenMenu(Random(TMenuSession::Current().MenuCount())));
      if (points.empty()) break;
      display.MoveMouse(Pick(points));
      Settle();
    }
    // May be null, for instance when the press did not start a drag.
    TCustomizeDrag* drag = TCustomizeDrag::Active();
    if (drag && drag->Dragging())
      Log(drag->TargetPlace().list ? "  over " + Path(*drag->TargetPlace().list) + ":" +
                                         std::to_string(drag->TargetPlace().index) +
                                         (drag->TargetAccepts() ? "" : ", which does not take it")
                                   : "  off the bars");
    if (drag && drag->Dragging() && Chance(30)) {
      Log("  cancelled with Esc");
      // Taken in the middle of the drag and compared byte for byte after Esc, so a change of any
      // streamed property counts, not just of the items.
      const Bytes before = Stream();
      Press(vk::kEscape);
      // The button is still down after Esc; without the release the next action would begin with
      // it held.
      display.MouseUp(backend::MouseButton::Left);
      Settle();
      const Bytes after = Stream();
      if (after != before)
        problem_ =
            "a cancelled drag changed the layout:\n" + Text(before) + "\nbecame\n" + Text(after);
      return;
    }
    // Read before the button goes up, because the release ends the drag and its target place with
    // it.
    TActionClients* list =
        drag && drag->Dragging() && drag->TargetAccepts() ? drag->TargetPlace().list : nullptr;
    display.MouseUp(backend::MouseButton::Left);
    Settle();
    if (list) received_ = list;
  }

  // Drags an item of a bar, or of a menu open from the menu bar.
  void DragBarItem() {
    std::vector<TCustomActionBar*> bars = ShownBars();
    // With a menu open, only items of the open menus are sources. If the roll fails or no menu can
    // be opened, the menus are closed and the bars themselves serve.
    if (Chance(40) && OpenRandomMenu()) {
      bars.clear();
      for (int level = 0; level < TMenuSession::Current().MenuCount(); ++level)
        bars.push_back(OpenMenu(level));
    } else {
      CloseMenus();
    }
    // Each point keeps its bar, which is needed to find the item under it again for the log.
    std::vector<std::pair<TCustomActionBar*, gfx::Point>> sources;
    for (TCustomActionBar* bar : bars)
      for (gfx::Point p : ItemPoints(*bar, true)) sources.emplace_back(bar, p);
    if (sources.empty()) return Log("no bar item to drag");
    const auto [bar, from] = Pick(sources);
    const TActionClientItem* item = bar->ItemAt(bar->ScreenToClient(from));
    Log("drag " + (item ? ItemText(*item) : std::string("nothing")));
    DragOnScreen(from);
  }

  void DragFromDialog() {
    CloseMenus();
    ShowPage("Actions");
    auto* categories = Control<TListBox>("CategoriesList");
    auto* commands = Control<TListBox>("ActionsList");
    const int category = Random(categories->Count());
    // Selecting a category decides which commands the other list shows, so this click comes before
    // the command rows are looked at.
    Click(RowPoint(*categories, category));
    gfx::Point from;
    switch (Random(3)) {
      case 0: {
        // Only rows whose point lies in the client area can be clicked; the others are scrolled
        // out of sight.
        std::vector<int> rows;
        for (int i = 0; i < commands->Count(); ++i)
          if (commands->ClientRect().Contains(commands->ScreenToClient(RowPoint(*commands, i))))
            rows.push_back(i);
        if (rows.empty()) return Log("no command row shows");
        const int row = Pick(rows);
        Click(RowPoint(*commands, row));
        // Now and then another row with Ctrl, so that several commands go.
        if (Chance(30)) {
          display.KeyDown(vk::kControl);
          Click(RowPoint(*commands, Pick(rows)));
          display.KeyUp(vk::kControl);
        }
        // The Ctrl+click may have hit the same row again and taken its selection away, which
        // leaves nothing to drag from there.
        if (!commands->Selected(row)) return Log("the command row was deselected");
        from = RowPoint(*commands, row);
        Log("drag commands of category row " + std::to_string(category));
        break;
      }
      case 1:
        from = RowPoint(*categories, category);
        Log("drag category row " + std::to_string(category));
        break;
      default:
        from = Centre(*Control<TButton>("SeparatorBtn"));
        Log("drag a new separator");
        break;
    }
    DragOnScreen(from);
  }

  // A negative level means the deepest open menu. Any other level must be below MenuCount(), as
  // only the case of no menu at all is caught here.
  TActionPopupMenu* OpenMenu(int level = -1) const {
    if (!TMenuSession::Active() || TMenuSession::Current().MenuCount() == 0) return nullptr;
    const TMenuSession& session = TMenuSession::Current();
    return &session.Menu(level < 0 ? session.MenuCount() - 1 : level)->Menu();
  }
  // Esc closes the menus step by step, and the limit keeps a menu that will not close from looping
  // forever. The failed assertion only leaves this helper: the caller runs on, and the test loop
  // notices the failure after the step.
  void CloseMenus() {
    for (int i = 0; i < 8 && TMenuSession::Active(); ++i) Press(vk::kEscape);
    ASSERT_FALSE(TMenuSession::Active());
  }
  // The results are positions among the menu's controls, the numbering that SetSelected takes.
  // Separators are left out in both modes.
  std::vector<int> SelectableControls(const TActionPopupMenu& menu, bool headings) const {
    std::vector<int> indices;
    for (std::size_t i = 0; i < menu.ItemControls().size(); ++i) {
      const TActionClientItem& item = menu.ItemControls()[i]->ActionClient();
      if (!item.Separator() && (!headings || IsHeading(item)))
        indices.push_back(static_cast<int>(i));
    }
    return indices;
  }

  // Answers every box that comes up while fn runs: OK with Enter, or Cancel with Esc.
  void Answering(bool ok, const std::function<void()>& fn) {
    // The handler can run several times while one box is up. Remembering the box gives it a single
    // key press, while a following box still gets its own.
    TCustomForm* answered = nullptr;
    Registration token = app.AddIdleHandler([&] {
      TCustomForm* box = app.TopModalForm();
      if (!box || box == answered) return;
      answered = box;
      display.PressKey(ok ? vk::kReturn : vk::kEscape);
    });
    fn();
    // The handler refers to local variables of this function, so it has to be gone before the
    // function returns.
    token.Reset();
  }

  // Opens the menu of a random heading of the menu bar with a click, and now and then submenus
  // below it; the deepest menu open, or nullptr when the menu bar has no heading on the screen.
  TActionPopupMenu* OpenRandomMenu() {
    CloseMenus();
    std::vector<int> headings;
    for (std::size_t i = 0; i < menuBar->ItemControls().size(); ++i)
      if (Reachable(*menuBar->ItemControls()[i], ItemPoint(*menuBar, static_cast<int>(i))) &&
          IsHeading(menuBar->ItemControls()[i]->ActionClient()))
        headings.push_back(static_cast<int>(i));
    if (headings.empty()) return nullptr;
    Click(ItemPoint(*menuBar, Pick(headings)));
    TActionPopupMenu* menu = OpenMenu();
    if (!menu) {
      // Returns nullptr like the case without headings, but with problem_ set, so that Step
      // reports it.
      problem_ = "a click on a heading of the menu bar opened no menu";
      return nullptr;
    }
    // Each further level has a chance of 35 percent, and the descent ends at a menu without
    // headings.
    while (Chance(35)) {
      const std::vector<int> subs = SelectableControls(*menu, true);
      if (subs.empty()) break;
      menu->SetSelected(Pick(subs));
      TMenuSession::Current().OpenSubmenu(menu->Level(), false);
      Settle();
      // The deepest menu is still the same one, so no submenu opened; going on would only repeat
      // the attempt.
      if (OpenMenu() == menu) break;
      menu = OpenMenu();
    }
    return menu;
  }

  // Works out from the item's rights and the answer what the key should do, presses it, and then
  // compares the item count and the item's place.
  void MenuKey() {
    TActionPopupMenu* menu = OpenRandomMenu();
    if (!menu) return Log("no menu to open");
    const std::vector<int> selectable = SelectableControls(*menu, false);
    if (selectable.empty()) return Log("a menu with nothing to select");
    const int selected = Pick(selectable);
    menu->SetSelected(selected);
    Settle();
    struct Key {
      std::uint16_t key;
      std::uint32_t shift;
      const char* name;
    };
    static const Key kKeys[] = {{vk::kDelete, 0, "Del"},
                                {vk::kUp, backend::kCtrl, "Ctrl+Up"},
                                {vk::kDown, backend::kCtrl, "Ctrl+Down"},
                                {vk::kSubtract, 0, "keypad minus"},
                                {vk::kRight, backend::kCtrl, "Ctrl+Right"}};
    const Key& key = kKeys[Random(std::size(kKeys))];
    const bool ok = Chance(50);
    TActionClientItem& item = menu->ItemControls()[selected]->ActionClient();
    Log(std::string(key.name) + " on " + ItemText(item) +
        (ok ? ", boxes answered OK" : ", boxes answered Cancel"));
    // What the key is to do, as far as ChangesAllowed and the answer let it.
    TActionClients* list = item.ParentList();
    // Place, count and expected total are all read before the key press, since a deletion leaves
    // the item reference invalid.
    const int index = item.Index();
    const int count = list->Count();
    int expected = TotalItems();
    int to = index;
    // A box comes up only for an item with sub-items, so the answer matters only there. A heading
    // with three commands takes 4 items away when answered OK and none when cancelled.
    if (key.key == vk::kDelete && (item.ChangesAllowed() & caDelete) && (ok || !item.HasItems()))
      expected -= Subtree(item);
    // The separator goes in front of the item, which therefore moves one place on.
    if (key.key == vk::kSubtract) {
      ++expected;
      to = index + 1;
    }
    if (key.key == vk::kRight && !item.Action() && !item.HasItems() && !item.Separator())
      ++expected;
    if ((key.key == vk::kUp || key.key == vk::kDown) && count > 1) {
      // Adding count keeps the left side from going negative, as % in C++ keeps the sign. Up from
      // place 0 of 6 gives (0 - 1 + 6) % 6 = 5, and Down from place 5 gives 6 % 6 = 0.
      const int other = (index + (key.key == vk::kUp ? -1 : 1) + count) % count;
      // Both the item and the one at the target place need caMove; if either lacks it, the item is
      // expected to stay.
      if ((item.ChangesAllowed() & caMove) &&
          (list->ActionClients(other)->ChangesAllowed() & caMove))
        to = other;
    }
    // TotalItems() still gives the count before the key here, so a lower expectation means that
    // the item will be deleted. The check below must not touch it in that case.
    const bool stays = expected >= TotalItems();
    Answering(ok, [&] { Press(key.key, key.shift); });
    ExpectItems(expected);
    if (problem_.empty() && stays && (item.ParentList() != list || item.Index() != to))
      problem_ = "the item went to " + ItemText(item) + " instead of place " + std::to_string(to);
    // Leaving the menus open half the time lets Problem compare them with the layout just edited,
    // and lets a following Drop change it beneath them.
    if (Chance(50)) CloseMenus();
  }

  void ShowPage(const std::string& caption) {
    auto* tabs = Control<TPageControl>("Tabs");
    for (int i = 0; i < tabs->PageCount(); ++i)
      if (tabs->Pages(i)->Caption() == caption) {
        const gfx::Rect r = tabs->TabRect(i);
        Click(tabs->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
      }
    // As in CloseMenus, a failure only leaves this helper and stops the test after the step.
    ASSERT_EQ(tabs->ActivePage()->Caption(), caption);
  }
  // Row 0 is the menu bar and row 1 the toolbar, the same order that CaptionOptions and Reset use.
  void ClickRowBox(int row) {
    auto* list = Control<TCheckListBox>("ToolbarsList");
    const gfx::Rect r = list->CheckRect(row);
    Click(list->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  }

  void CaptionOptions() {
    CloseMenus();
    ShowPage("Toolbars");
    const int row = Random(2);
    Click(RowPoint(*Control<TCheckListBox>("ToolbarsList"), row));
    auto* toAll = Control<TCheckBox>("ApplyToAllCheck");
    // A click flips the box, and the dialog may still have it set from an earlier step, so its
    // state is read from the control afterwards.
    if (Chance(30)) Click(Centre(*toAll));
    const int choice = Random(3);
    Log("caption option " + std::to_string(choice) + " on row " + std::to_string(row) +
        (toAll->Checked() ? ", to all toolbars" : ""));
    // Both bars' values are kept, because each outcome below also says which bar must not change.
    const TCaptionOptions menuBarBefore = MenuBarItems().CaptionOptions();
    const TCaptionOptions toolBarBefore = ToolBarItems().CaptionOptions();
    auto* combo = Control<TComboBox>("CaptionOptionsCombo");
    // Home, then Down to the choice: no change only from the first entry to itself.
    const bool change = combo->ItemIndex() != 0 || choice != 0;
    combo->SetFocus();
    Press(vk::kHome);
    for (int i = 0; i < choice; ++i) Press(vk::kDown);
    // Relies on the combo listing its entries in the order of the TCaptionOptions values.
    const auto expected = static_cast<TCaptionOptions>(choice);
    if (!change) {
      if (ToolBarItems().CaptionOptions() != toolBarBefore ||
          MenuBarItems().CaptionOptions() != menuBarBefore)
        problem_ = "choosing the caption option shown changed one";
    } else if (toAll->Checked()) {
      // With the box checked the choice goes to the toolbar even if the menu bar's row is
      // selected, and the menu bar keeps its value.
      if (ToolBarItems().CaptionOptions() != expected ||
          MenuBarItems().CaptionOptions() != menuBarBefore)
        problem_ = "the caption option did not go to the toolbars alone";
    } else if (Entry(row == 0 ? kMenuBarEntry : kToolBarEntry).Items().CaptionOptions() !=
               expected) {
      problem_ = "the caption option did not go to the selected bar";
    }
  }

  void ToggleToolbar() {
    CloseMenus();
    ShowPage("Toolbars");
    const bool shown = toolBar->Visible();
    Log(shown ? "hide the toolbar" : "show the toolbar");
    ClickRowBox(1);
    // The control and its layout entry must both have changed; one without the other would show a
    // state that is not written to the file.
    if (toolBar->Visible() == shown || Entry(kToolBarEntry).Visible() == shown)
      problem_ = "the toolbar's check box did not show or hide it";
  }

  void Reset() {
    CloseMenus();
    ShowPage("Toolbars");
    const int row = Random(2);
    const int entry = row == 0 ? kMenuBarEntry : kToolBarEntry;
    Log("reset row " + std::to_string(row));
    Click(RowPoint(*Control<TCheckListBox>("ToolbarsList"), row));
    Click(Centre(*Control<TButton>("ResetBtn")));
    // The copy exists because SetUp loaded the window with a layout file.
    const TActionBarItem* designed = manager->LayoutFile().DesignedEntry(entry);
    if (!designed) {
      problem_ = "no designed copy";
    } else if (Shape(&Entry(entry).Items()) != Shape(designed->ExistingItems())) {
      // No space is needed before "instead of", since a shape that is not empty ends with one.
      problem_ = "reset gave " + Shape(&Entry(entry).Items()) + "instead of " +
                 Shape(designed->ExistingItems());
    }
  }

  // Every item's usage data, in layout order.
  std::vector<std::pair<int, int>> Usage() const {
    std::vector<std::pair<int, int>> usage;
    // A std::function, because a lambda has no name of its own by which to call itself.
    std::function<void(const TActionClients*)> walk = [&](const TActionClients* list) {
      if (!list) return;
      for (int i = 0; i < list->Count(); ++i) {
        const TActionClientItem& item = *list->ActionClients(i);
        usage.emplace_back(item.UsageCount(), item.LastSession());
        walk(item.ExistingItems());
      }
    };
    for (int i = 0; i < manager->ActionBars().Count(); ++i) walk(Entry(i).ExistingItems());
    return usage;
  }

  void ResetUsage() {
    CloseMenus();
    ShowPage("Options");
    const bool ok = Chance(50);
    Log(ok ? "reset usage data, OK" : "reset usage data, Cancel");
    const auto before = Usage();
    Answering(ok, [&] { Click(Centre(*Control<TButton>("ResetUsageBtn"))); });
    const auto after = Usage();
    const int session = manager->ActionBars().SessionCount();
    if (!ok && after != before) problem_ = "Cancel changed the usage data";
    // After OK every item must have a use count of 0 and the current session as its last one, so
    // that none looks long unused.
    if (ok && std::ranges::any_of(after, [&](auto u) { return u != std::pair{0, session}; }))
      problem_ = "OK left usage data";
  }

  void Use() {
    std::vector<TActionClientItem*> commands;
    // Takes only items with a command, as a heading or a separator cannot be executed.
    for (TActionClientItem* item : DraggableItems())
      if (item->Action()) commands.push_back(item);
    if (commands.empty()) return Log("no command item to use");
    TActionClientItem* item = Pick(commands);
    Log("use " + ItemText(*item));
    RecordUse(*item);
  }

  void Option() {
    CloseMenus();
    ShowPage("Options");
    static const char* const kChecks[] = {"RecentlyUsedCheck", "LargeIconsCheck", "ShowTipsCheck",
                                          "ShortCutTipsCheck"};
    const char* check = kChecks[Random(std::size(kChecks))];
    Log(std::string("click ") + check);
    // Nothing is compared here; Step runs Problem afterwards, which shows whether the option upset
    // the bars or the layout.
    Click(Centre(*Control<TCheckBox>(check)));
  }

  // A layout file may hold items and entries that forbid changes, and hidden items.
  void Restrict() {
    const std::vector<TActionClientItem*> items = DraggableItems();
    if (items.empty()) return;
    TActionClientItem* item = Pick(items);
    // The values 0 to 7 give every combination of the three lowest bits, from no right at all
    // upward.
    const auto allowed = static_cast<TChangesAllowedSet>(Random(8));
    switch (Random(3)) {
      case 0:
        Log(ItemText(*item) + (item->Visible() ? " hidden" : " shown"));
        // Set on the item directly, not through the dialog. While customizing, a hidden item must
        // still show on its bar; once the dialog is closed it must not, and Problem checks both.
        item->SetVisible(!item->Visible());
        break;
      case 1:
        Log(ItemText(*item) + " allows " + std::to_string(allowed));
        item->SetChangesAllowed(allowed);
        break;
      default: {
        const int entry = Chance(50) ? kMenuBarEntry : kToolBarEntry;
        Log("entry " + std::to_string(entry) + " allows " + std::to_string(allowed));
        Entry(entry).SetChangesAllowed(allowed);
        break;
      }
    }
    Settle();
  }

  void CloseAndOpen() {
    CloseMenus();
    Log("close the dialog and open it again");
    Click(Centre(*Control<TButton>("CloseBtn")));
    if (Dialog()) {
      problem_ = "Close left the dialog open";
      return;
    }
    // Has to be checked while the dialog is closed; the check in Step comes after it is open again
    // and would miss a bar left in customize mode.
    problem_ = Problem(false);
    if (problem_.empty()) OpenDialog();
  }

  // The dialog closed, the layout file written, and the window made again, which reads it:
  // the layout it holds then writes exactly what was written.
  void RoundTrip() {
    CloseMenus();
    Log("write the layout file and read it back in a new window");
    Click(Centre(*Control<TButton>("CloseBtn")));
    problem_ = Problem(false);
    if (!problem_.empty()) return;
    // Taken after the dialog has closed, so that the comparison is with the layout as the file is
    // to hold it.
    const Bytes held = Stream();
    manager->LayoutFile().WriteLayoutFile(manager->FileName());
    const Bytes written = ReadFile(manager->FileName());
    // Checks the writer by itself first, so that a difference found after loading points to the
    // reading.
    if (written != held) {
      problem_ = "the layout file differs from the layout:\n" + Text(held);
      return;
    }
    // The manager and the bars belong to the window. Pointers to items or lists taken earlier are
    // invalid from here on, and the code below works with the new window's objects.
    delete form;
    LoadWindow();
    // Reading counted one more session.
    TActionBars& layout = manager->ActionBars();
    // The count is set back only for the comparison and restored right after, so that the next
    // round trip starts from the true number of sessions.
    layout.SetSessionCount(layout.SessionCount() - 1);
    const Bytes read = Stream();
    layout.SetSessionCount(layout.SessionCount() + 1);
    if (read != written) {
      problem_ = "the layout read back differs:\n" + Text(written) + "\nbecame\n" + Text(read);
      return;
    }
    problem_ = Problem(false);
    if (problem_.empty()) OpenDialog();
  }

  // What is wrong with the layout and the bars now; empty when nothing is.
  std::string Problem(bool open) const {
    // Filled during the walk: items finds an item that is held twice, and lists is used later to
    // judge the open menus. The set of commands allows an item's command to be looked up by its
    // address alone, without touching one that is gone.
    std::set<const TActionClientItem*> items;
    std::set<const TActionClients*> lists;
    std::set<const TContainedAction*> commands(manager->Actions().begin(),
                                               manager->Actions().end());
    std::string problem;
    std::function<void(const TActionClients&, const TActionClient&, const TActionBarItem&, int)>
        walk = [&](const TActionClients& list, const TActionClient& holder,
                   const TActionBarItem& entry, int depth) {
          if (!problem.empty()) return;
          // Bounds the recursion, which would otherwise not end if a heading contained itself.
          if (depth > 40) {
            problem = "items nested past 40 levels at " + Path(list) + ": a heading inside itself";
            return;
          }
          lists.insert(&list);
          if (list.Holder() != &holder)
            problem = "the list at " + Path(list) + " has another holder";
          for (int i = 0; i < list.Count() && problem.empty(); ++i) {
            const TActionClientItem& item = *list.ActionClients(i);
            // The tests form one chain, so the first fault is the one named, and an item's
            // sub-items are walked only if the item itself passed.
            const char* wrong = nullptr;
            if (!items.insert(&item).second)
              wrong = "shows twice";
            else if (item.Collection() != &list || item.ParentList() != &list || item.Index() != i)
              wrong = "does not know its list";
            else if (item.Entry() != &entry)
              wrong = "does not know its entry";
            else if (item.ParentItem() != dynamic_cast<const TActionClientItem*>(&holder))
              wrong = "does not know its parent";
            else if (item.Action() && !commands.contains(item.Action()))
              wrong = "refers to a command that is gone";
            if (wrong)
              problem = "the item at " + Path(list) + ":" + std::to_string(i) + " " + wrong;
            else if (const TActionClients* sub = item.ExistingItems())
              walk(*sub, item, entry, depth + 1);
          }
        };
    const TActionBars& layout = manager->ActionBars();
    for (int i = 0; i < layout.Count(); ++i)
      if (const TActionClients* list = Entry(i).ExistingItems()) walk(*list, Entry(i), Entry(i), 0);
    // Comparing the bars only makes sense with a sound layout, so a fault in it is reported first.
    if (!problem.empty()) return problem;

    // The bars show their entries' items: all of them in customize mode, the visible ones
    // otherwise; open menus show lists of the layout.
    auto shows = [&](const TCustomActionBar& bar, const TActionClients& list,
                     const std::string& name) -> std::string {
      // The vectors hold addresses, so being equal means the same items in the same order, not
      // just the same captions.
      std::vector<const TActionClientItem*> expected, shown;
      for (int i = 0; i < list.Count(); ++i)
        if (open || list.ActionClients(i)->Visible()) expected.push_back(list.ActionClients(i));
      for (const TCustomActionControl* c : bar.ItemControls()) shown.push_back(&c->ActionClient());
      if (shown != expected) return name + " shows other items than its list at " + Path(list);
      if (bar.CustomizeMode() != open)
        return name + (open ? " is not" : " is") + " in customize mode";
      return "";
    };
    const std::pair<const TCustomActionBar*, int> bars[] = {{menuBar, kMenuBarEntry},
                                                            {toolBar, kToolBarEntry}};
    for (auto [bar, entry] : bars) {
      // A bar must point at its entry and at that entry's list; a bar still holding an old list
      // would show stale items.
      if (bar->ActionClient() != &Entry(entry) || bar->Items() != &Entry(entry).Items())
        return bar->Name() + " is not attached to entry " + std::to_string(entry);
      if (std::string p = shows(*bar, Entry(entry).Items(), bar->Name()); !p.empty()) return p;
    }
    if (toolBar->Visible() != Entry(kToolBarEntry).Visible())
      return "the toolbar's visibility differs from its entry's";
    for (int level = 0; TMenuSession::Active() && level < TMenuSession::Current().MenuCount();
         ++level) {
      const TActionPopupMenu& menu = *OpenMenu(level);
      // Looked up by address before shows reads the list, since a list that has been deleted must
      // not be dereferenced.
      if (!lists.contains(menu.Items()))
        return "the menu open at level " + std::to_string(level) + " shows a list that is gone";
      if (std::string p = shows(menu, *menu.Items(), "the open menu"); !p.empty()) return p;
    }
    // Customizing suspends the manager, so its State tells whether opening and closing the dialog
    // were carried through.
    if (manager->State() != (open ? asSuspendedEnabled : asNormal))
      return "the manager's State does not follow the dialog";
    if (TCustomizeDrag::Active()) return "a drag is still going on";
    if (app.TopModalForm()) return "a message box is still up";
    return "";
  }

  // The accelerators of a list that just received a drop are unique.
  static std::string HotKeyProblem(const TActionClients& list) {
    // With AutoHotKeys off the list may hold the same accelerator twice.
    if (!list.AutoHotKeys()) return "";
    std::set<char32_t> keys;
    for (int i = 0; i < list.Count(); ++i) {
      const TActionClientItem& item = *list.ActionClients(i);
      if (!item.Visible() || item.Separator() || item.Caption().empty()) continue;
      const char32_t key = gfx::AcceleratorOf(item.Caption());
      // A key of 0 means a caption without an accelerator, which cannot clash. insert reports
      // false in second when the key is already there, so the later of two items is the one named.
      if (key && !keys.insert(key).second)
        return "the accelerator of '" + item.Caption() + "' is taken in " + Path(list);
    }
    return "";
  }

  void Log(std::string what) {
    // Six lines are kept. A drag logs extra lines for its target and for a cancel, so they can
    // cover fewer than six actions.
    log_.push_back(std::move(what));
    if (log_.size() > 6) log_.pop_front();
  }

  void Step() {
    // Cleared for each step, or the accelerators of a list from an earlier step would be checked
    // again after other changes to it.
    received_ = nullptr;
    const bool crowded = LayoutSize() > kCrowded;
    struct Action {
      int weight;
      void (RandomCustomizeTest::*run)();
    };
    // The weights are relative, not percentages: they add up to 75 normally and to 79 when
    // crowded. The shift from Drop to DropOff keeps the layout near a size that still fits the
    // screen.
    const Action actions[] = {
        {crowded ? 4 : 30, &RandomCustomizeTest::Drop},
        {crowded ? 30 : 6, &RandomCustomizeTest::DropOff},
        {8, &RandomCustomizeTest::DragBarItem},
        {crowded ? 2 : 6, &RandomCustomizeTest::DragFromDialog},
        {crowded ? 20 : 10, &RandomCustomizeTest::MenuKey},
        {2, &RandomCustomizeTest::CaptionOptions},
        {2, &RandomCustomizeTest::ToggleToolbar},
        {2, &RandomCustomizeTest::Reset},
        {1, &RandomCustomizeTest::ResetUsage},
        {3, &RandomCustomizeTest::Use},
        {2, &RandomCustomizeTest::Option},
        {2, &RandomCustomizeTest::Restrict},
        {1, &RandomCustomizeTest::CloseAndOpen},
    };
    int total = 0;
    for (const Action& a : actions) total += a.weight;
    // The roll goes down by each weight until it turns negative. With 40 and the normal weights it
    // becomes 10 after Drop, 4 after DropOff and -4 at DragBarItem, which runs. As the roll is
    // below the total, one action is always found.
    int roll = Random(total);
    for (const Action& a : actions) {
      if ((roll -= a.weight) >= 0) continue;
      (this->*a.run)();
      break;
    }
    // An action's own finding goes first. The dialog's actual presence decides which state is
    // expected, since an action may end with it open or closed.
    if (problem_.empty()) problem_ = Problem(Dialog() != nullptr);
    if (problem_.empty() && received_) problem_ = HotKeyProblem(*received_);
  }

  // Seed and step number together tell how to get back to the failure, as every choice comes from
  // the one generator.
  std::string Trace(int step) const {
    std::string trace = "seed " + std::to_string(GetParam()) + ", step " + std::to_string(step) +
                        "; the last actions:";
    for (const std::string& line : log_) trace += "\n  " + line;
    return trace;
  }

  // The standard fixes the numbers mt19937 gives for a seed, but not how uniform_int_distribution
  // uses them, so a seed may lead to other steps with another standard library.
  std::mt19937 rng_{GetParam()};
  std::deque<std::string> log_;
  std::string problem_;
  TActionClients* received_ = nullptr;  // the list the step dropped into
};

TEST_P(RandomCustomizeTest, TheLayoutStaysWholeAndRoundTripsThroughTheLayoutFile) {
  for (int step = 1; step <= kSteps; ++step) {
    // Steps count from 1, so the first round trip comes at step 50. Both values of kSteps are
    // multiples of 50, so a run also ends with one: 10 in all, or 5 under the sanitizer.
    if (step % kRoundTrip == 0)
      RoundTrip();
    else
      Step();
    // A fatal assertion in a helper only returns from that helper, so it has to be asked for here.
    // The run stops at the first problem, as further steps would build on a broken layout.
    if (HasFatalFailure() || !problem_.empty()) {
      ADD_FAILURE() << Trace(step) << "\n" << problem_;
      return;
    }
  }
}

// Each seed is a test of its own with a new fixture, so one failing run does not disturb the
// others.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomCustomizeTest, ::testing::Values(1u, 7u, 1234u, 20240611u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace
