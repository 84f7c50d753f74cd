#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TControl;

// What a control tells assistive technology (screen readers, magnifiers, UI test drivers) about
// itself. The vocabulary is AT-SPI's, the desktop's common one, with its numbers, so that
// platform/a11y passes it on unchanged.
enum class TAccessibleRole : std::uint32_t {
  None = 0,  // not in the tree (menus' and tooltips' own windows)
  Alert = 2,
  CheckBox = 7,
  CheckMenuItem = 8,
  ComboBox = 11,
  Dialog = 16,
  Filler = 20,
  Frame = 23,
  Label = 29,
  List = 31,
  ListItem = 32,
  Menu = 33,
  MenuBar = 34,
  MenuItem = 35,
  PageTab = 37,
  PageTabList = 38,
  Panel = 39,
  PopupMenu = 41,
  PushButton = 43,
  Separator = 50,
  Text = 61,
  ToolBar = 63,
  Window = 69,
  Application = 75,
  ListBox = 98,
  Grouping = 99,
};

// State bits, at AT-SPI's positions.
namespace accessible_state {
constexpr std::uint64_t Bit(int n) {
  return std::uint64_t{1} << n;
}
constexpr std::uint64_t kActive = Bit(1);
constexpr std::uint64_t kChecked = Bit(4);
constexpr std::uint64_t kEditable = Bit(7);
constexpr std::uint64_t kEnabled = Bit(8);
constexpr std::uint64_t kExpandable = Bit(9);
constexpr std::uint64_t kExpanded = Bit(10);
constexpr std::uint64_t kFocusable = Bit(11);
constexpr std::uint64_t kFocused = Bit(12);
constexpr std::uint64_t kHasTooltip = Bit(13);
constexpr std::uint64_t kHorizontal = Bit(14);
constexpr std::uint64_t kModal = Bit(16);
constexpr std::uint64_t kMultiselectable = Bit(18);
constexpr std::uint64_t kPressed = Bit(20);
constexpr std::uint64_t kResizable = Bit(21);
constexpr std::uint64_t kSelectable = Bit(22);
constexpr std::uint64_t kSelected = Bit(23);
constexpr std::uint64_t kSensitive = Bit(24);
constexpr std::uint64_t kShowing = Bit(25);
constexpr std::uint64_t kSingleLine = Bit(26);
constexpr std::uint64_t kVertical = Bit(29);
constexpr std::uint64_t kVisible = Bit(30);
constexpr std::uint64_t kIndeterminate = Bit(32);
constexpr std::uint64_t kSelectableText = Bit(38);
constexpr std::uint64_t kCheckable = Bit(41);
constexpr std::uint64_t kHasPopup = Bit(42);
}  // namespace accessible_state

struct TAccessibleInfo {
  TAccessibleRole role = TAccessibleRole::Panel;
  std::string name;
  std::string description;
  std::uint64_t states = 0;  // accessible_state bits
  // The one action DoAccessibleAction runs ("click", "press", "toggle"); empty for none.
  std::string action;
  // "mnemonic;mnemonic path;shortcut" as screen readers read it: "o;<Alt>e:o;<Control>x".
  std::string keyBinding;
  TControl* labelledBy = nullptr;
};

// Told of changes while assistive technology is listening (platform/a11y); nobody is told
// otherwise, so the controls pay nothing for it then.
class TAccessibleObserver {
 public:
  virtual ~TAccessibleObserver() = default;
  // What c shows may have changed (it was invalidated, its text set).
  virtual void ControlChanged(TControl& c) = 0;
  // child came into parent, went from it, or was shown or hidden in it (parent nullptr: child
  // is a window).
  virtual void ChildrenChanged(TControl* parent, TControl& child) = 0;
  // c is being destroyed.
  virtual void ControlDestroyed(TControl& c) = 0;
};

// Key bindings as screen readers read them (GTK's accelerator names): "<Control>x", "Delete";
// empty for no shortcut or a key without a name.
std::string AccessibleShortCut(std::uint16_t shortCut);
// The accelerator of a caption as a key: "Rec&ortar" gives "o"; empty when it has none.
std::string AccessibleMnemonic(std::string_view caption);
