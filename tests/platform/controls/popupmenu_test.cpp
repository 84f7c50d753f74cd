/*
 * Drives popup menus through a headless backend with synthetic mouse and key input, then checks
 * what was chosen, drawn, grabbed and left on screen. The fixture builds one form holding a panel
 * and a control nested in it, plus a menu whose items record their clicks. Opening a menu blocks
 * until it closes, so a test passes its actions as steps that an idle handler runs from inside the
 * menu's own loop. One step therefore has to close the menu, and checks on the outcome follow once
 * the call has returned. Two tests need no open menu of their own: one for the text of shortcuts
 * and one that reads a menu from its text description and writes it back.
 */
#include "platform/controls/PopupMenu.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/VirtualKeys.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/MenuWindow.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

namespace {

using backend::MouseButton;

// A window whose description may name a handler.
class TMenuTestForm : public TCustomForm {
  COMANDOS_CLASS(TMenuTestForm, TCustomForm)
 public:
  using TCustomForm::TCustomForm;
  void Item1Click(TComponent* sender) { clickedBy = sender; }
  TComponent* clickedBy = nullptr;
};

// A control that counts the clicks that reach it.
class TClickCounter : public TWinControl {
 public:
  using TWinControl::TWinControl;
  void MouseDown(TMouseButton, TShiftState, int, int) override { ++presses; }
  void MouseUp(TMouseButton, TShiftState, int, int) override { ++releases; }
  int presses = 0;
  int releases = 0;
};

class CountingShortCuts : public TShortCutHandler {
 public:
  // Returning false leaves the key unclaimed, so recording it does not stop it from going on to
  // other receivers.
  bool IsShortCut(TShortCut shortCut) override {
    offered.push_back(shortCut);
    return false;
  }
  std::vector<TShortCut> offered;
};

}  // namespace

// Publishes the method under the name that the line "OnClick = Item1Click" in the round-trip
// description refers to. Renaming it here means changing that text too.
COMANDOS_REGISTER_COMPONENT(TMenuTestForm, TCustomForm, [](PropertyTable<TMenuTestForm>& p) {
  p.Method("Item1Click", &TMenuTestForm::Item1Click);
})

namespace {

gfx::Point Center(gfx::Rect r) {
  return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

// Resolves the colour through the current scheme first, so that expectations follow the scheme
// instead of fixed pixel values.
gfx::Pixel PixelOf(gfx::Color c) {
  return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c));
}

// Level 0 is the menu opened first, level 1 its submenu, and so on. The result is null when no
// menu is open at that depth, and it should be fetched anew in each step because levels close
// between steps.
TMenuWindow* Level(int i) {
  return TPopupMenu::TrackedWindow(i);
}

class PopupMenuTest : public ::testing::Test {
 protected:
  using Step = std::function<void()>;

  // The mouse is parked far from where the tests open their menus, so that no item is selected by
  // hovering until a test moves it. The controls and the menu get form_ as their owner and the
  // fixture deletes none of them. The final ProcessMessages handles what showing the form has
  // queued before a test begins.
  PopupMenuTest() {
    backend_.MoveMouse({1200, 1000});
    app_.CreateForm(form_);
    form_->SetBounds(100, 100, 500, 400);
    panel_ = new TClickCounter(form_);
    panel_->SetParent(form_);
    panel_->SetBounds(10, 10, 300, 200);
    inner_ = new TClickCounter(form_);
    inner_->SetParent(panel_);
    inner_->SetBounds(20, 20, 100, 50);
    menu_ = new TPopupMenu(form_);
    form_->Show();
    app_.ProcessMessages();
  }

  // The handler stores the caption in chosen_ and notes whether a menu window was still on screen
  // at that moment, which is how tests see that the action runs after closing. The item is
  // returned so that a caller can set further properties in the same statement.
  TMenuItem* AddItem(TMenuItem* parent, const std::string& caption) {
    auto* item = new TMenuItem(form_);
    item->SetCaption(caption);
    parent->Add(item);
    item->OnClick.handler = [this, item](TComponent* sender) {
      EXPECT_EQ(sender, item);
      chosen_.push_back(item->Caption());
      menuShownAtClick_ = MenuOnScreen();
    };
    return item;
  }
  TMenuItem* Add(const std::string& caption) { return AddItem(menu_->Items(), caption); }

  // Asks the backend's window list and not TPopupMenu, so a window left behind is noticed even
  // when tracking has ended.
  bool MenuOnScreen() const {
    for (backend::WindowId w : backend_.StackingOrder())
      if (backend_.Params(w)->kind == backend::WindowKind::PopupMenu) return true;
    return false;
  }

  // Runs open, which opens a menu, and then the steps while the menu is open. Each step runs in
  // the second idle pass after the one before, so that what it did has been handled and
  // painted. A menu still open after the last step is a failure, and is closed.
  void WhileOpen(const Step& open, std::vector<Step> steps) {
    std::size_t next = 0;
    bool skip = true;
    // The handler refers to the locals next, skip and steps, so it must not outlive this call.
    Registration token = app_.AddIdleHandler([&] {
      // Idle passes without an open menu do not count, for instance those before it opens or while
      // a message box is up.
      if (!TPopupMenu::IsTracking()) return;
      // With skip starting as true, the first pass turns it false and returns, the second turns it
      // true and runs step 0, and the fourth runs step 1.
      skip = !skip;
      if (!skip) return;
      if (next < steps.size()) {
        // next is advanced before the step's body runs, so a step that closes the menu still
        // counts as run, and a nested idle pass would not start it again.
        steps[next++]();
        return;
      }
      // Escape closes one level at a time, so with submenus open this branch is reached again
      // until the outermost menu goes and open can return.
      ADD_FAILURE() << "the menu is still open after the last step";
      backend_.PressKey(vk::kEscape);
    });
    // Returns only after the menu has closed; the steps run during this call.
    open();
    token.Reset();
    EXPECT_FALSE(TPopupMenu::IsTracking());
    // An empty list of steps also serves to show that nothing opens: 0 equals 0 here if no menu
    // came up, while a menu that did open would reach the failure above.
    EXPECT_EQ(next, steps.size()) << "the menu closed before every step had run";
  }

  void PopupAt(gfx::Point p, std::vector<Step> steps) {
    WhileOpen([&] { menu_->Popup(p.x, p.y); }, std::move(steps));
  }

  // Only builds the step; the key is pressed when WhileOpen runs it. The arguments are captured by
  // value because they are gone by then.
  Step Press(std::uint16_t key, std::uint32_t shift = 0) {
    return [this, key, shift] { backend_.PressKey(key, shift); };
  }
  Step Type(std::string text) {
    return [this, text] { backend_.TypeText(text); };
  }

  // Must stay declared before app_, which is constructed with a reference to it and has to be
  // destroyed first.
  backend::HeadlessBackend backend_;
  TApplication app_{backend_, "/usr/bin/comandos"};
  TCustomForm* form_ = nullptr;
  TClickCounter* panel_ = nullptr;
  TClickCounter* inner_ = nullptr;
  // Belongs to no control until a test passes it to SetPopupMenu; PopupAt opens it directly.
  TPopupMenu* menu_ = nullptr;
  std::vector<std::string> chosen_;
  // Holds the state at the latest click only, and is false too when nothing was clicked, so tests
  // pair it with a check that the handler ran.
  bool menuShownAtClick_ = false;
};

// A shortcut is a key code combined with modifier bits: 16472 is 16384 + 88, the Ctrl bit and 'X'.
// Shift is written first whatever the order of the operands, and modifiers without a key give
// empty text.
TEST(ShortCutToTextTest, ModifiersInOrderThenTheKeyName) {
  const struct {
    TShortCut shortCut;
    const char* text;
  } cases[] = {
      {16472, "Ctrl+X"},
      {46, "Del"},
      {scShift | scCtrl | 'A', "Shift+Ctrl+A"},
      {vk::kF5, "F5"},
      {scAlt | '7', "Alt+7"},
      {scShift | scAlt | vk::kReturn, "Shift+Alt+Enter"},
      {0, ""},
      {scCtrl, ""},  // no key
  };
  for (const auto& c : cases) EXPECT_EQ(ShortCutToText(c.shortCut), c.text) << c.shortCut;
}

// When there is no room on the wanted side the menu flips over the point and does not slide.
// Opened 5 pixels from the right edge, its right edge lands on the point; right-aligned at x = 5,
// it flips the other way and its left edge does.
TEST_F(PopupMenuTest, OpensAtThePointAndStaysOnTheScreen) {
  Add("&Primeiro");
  Add("Segundo item, mais longo");
  const gfx::Size screen = backend_.ScreenSize();
  const struct {
    TPopupAlignment alignment;
    gfx::Point at;
    // Which corner of the menu is expected at the point.
    bool rightEdge, bottomEdge;
  } cases[] = {
      {paLeft, {300, 200}, false, false},
      {paLeft, {screen.width - 5, 200}, true, false},
      {paLeft, {300, screen.height - 5}, false, true},
      {paLeft, {screen.width - 5, screen.height - 5}, true, true},
      {paRight, {300, 200}, true, false},
      {paRight, {5, 200}, false, false},
  };
  for (const auto& c : cases) {
    menu_->SetAlignment(c.alignment);
    gfx::Rect r;
    PopupAt(c.at, {[&] {
              r = Level(0)->BoundsRect();
              // The component's own rectangle and the one the backend holds for its window must
              // agree.
              EXPECT_EQ(backend_.Bounds(Level(0)->Handle()), r);
              backend_.PressKey(vk::kEscape);
            }});
    EXPECT_EQ(c.rightEdge ? r.right : r.left, c.at.x) << c.at.x << "," << c.at.y;
    EXPECT_EQ(c.bottomEdge ? r.bottom : r.top, c.at.y) << c.at.x << "," << c.at.y;
  }
  menu_->SetAlignment(paCenter);
  PopupAt({600, 300}, {[&] {
            const gfx::Rect r = Level(0)->BoundsRect();
            EXPECT_EQ(r.left, 600 - r.Width() / 2);
            backend_.PressKey(vk::kEscape);
          }});
}

// Indexes count the separator, so "&Dois" is item 2.
TEST_F(PopupMenuTest, HoverHighlightsAndAClickChoosesAfterTheMenuHasGone) {
  Add("&Um");
  Add("-");
  Add("&Dois");
  PopupAt({300, 200}, {
                          [&] { backend_.MoveMouse(Center(Level(0)->ItemRect(2))); },
                          [&] {
                            EXPECT_EQ(Level(0)->Selected(), 2);
                            const gfx::Rect item = Level(0)->ItemRect(2);
                            const gfx::Bitmap shot = backend_.Screenshot();
                            // Samples close to the item's corner, where the background shows and
                            // not the caption.
                            EXPECT_EQ(shot.At(item.left + 2, item.top + 1),
                                      PixelOf(gfx::clHighlight));
                            // Over the separator nothing is selected.
                            backend_.MoveMouse(Center(Level(0)->ItemRect(1)));
                          },
                          [&] {
                            EXPECT_EQ(Level(0)->Selected(), -1);
                            backend_.Click(Center(Level(0)->ItemRect(2)));
                          },
                      });
  EXPECT_EQ(chosen_, std::vector<std::string>{"&Dois"});
  EXPECT_FALSE(menuShownAtClick_);
  EXPECT_FALSE(MenuOnScreen());
  // The menu takes the mouse while it is open and must give it back, or later clicks would not
  // reach the form.
  EXPECT_EQ(backend_.GrabWindow(), backend::kNoWindow);
  // Moving over items adds no sound: one for opening, one for the choice.
  EXPECT_EQ(backend_.Sounds(), (std::vector<std::string>{"MenuPopup", "MenuCommand"}));
}

// With the default setting the right button chooses. After SetTrackButton(tbLeftButton) a right
// click only selects, and the menu has to stay open for the second step, or WhileOpen reports a
// step that never ran.
TEST_F(PopupMenuTest, TheRightButtonChoosesOnlyWhileItIsTheTrackButton) {
  Add("&Um");
  PopupAt({300, 200}, {[&] { backend_.Click(Center(Level(0)->ItemRect(0)), MouseButton::Right); }});
  EXPECT_EQ(chosen_.size(), 1u);
  menu_->SetTrackButton(tbLeftButton);
  PopupAt({300, 200}, {[&] { backend_.Click(Center(Level(0)->ItemRect(0)), MouseButton::Right); },
                       [&] {
                         EXPECT_EQ(Level(0)->Selected(), 0);  // the press selects it
                         backend_.Click(Center(Level(0)->ItemRect(0)));
                       }});
  EXPECT_EQ(chosen_.size(), 2u);
}

TEST_F(PopupMenuTest, EscapeOrAClickOutsideClosesWithoutChoosing) {
  Add("&Um");
  int popups = 0;
  menu_->OnPopup.handler = [&](TComponent*) { ++popups; };
  // This point lies on the panel but below inner_, which ends at y = 70, so a click that got
  // through would be counted by panel_.
  const gfx::Point onPanel = panel_->ClientToScreen({5, 150});
  const std::vector<std::function<void()>> dismissals = {
      [&] { backend_.PressKey(vk::kEscape); }, [&] { backend_.PressKey(vk::kMenu); },
      [&] { backend_.Click(onPanel); },        [&] { backend_.Click(onPanel, MouseButton::Right); },
      [&] { backend_.Click({1200, 900}); },  // the desktop
  };
  for (const auto& dismiss : dismissals) {
    PopupAt({300, 200}, {[&] {
              // Selects the item first, so that closing is shown not to choose even a selected
              // item.
              backend_.MoveMouse(Center(Level(0)->ItemRect(0)));
              dismiss();
            }});
    // Delivers whatever the dismissing click left in the queue, so that a press passed on to the
    // panel would show up in its counts.
    app_.ProcessMessages();
  }
  EXPECT_TRUE(chosen_.empty());
  EXPECT_EQ(popups, static_cast<int>(dismissals.size()));  // the right click opened no other
  // The clicks that closed the menu went nowhere else.
  EXPECT_EQ(panel_->presses + panel_->releases, 0);
  EXPECT_FALSE(MenuOnScreen());
}

// From no selection, Down goes to 0, then over the separator and the disabled item to 3, then to
// 4, and wraps to 0. The hidden item has no index, which is why "&Cinco" is 4 and not 5.
TEST_F(PopupMenuTest, ArrowsSkipSeparatorsAndDisabledItemsAndWrap) {
  Add("&Uno");
  Add("-");
  Add("&Dos")->SetEnabled(false);
  Add("&Tres");
  Add("Oculto")->SetVisible(false);
  Add("&Cinco");
  const struct {
    std::uint16_t key;
    int selected;  // among the shown items: Uno, -, Dos, Tres, Cinco
  } keys[] = {
      {vk::kDown, 0}, {vk::kDown, 3}, {vk::kDown, 4}, {vk::kDown, 0}, {vk::kUp, 4},
      {vk::kHome, 0}, {vk::kEnd, 4},  {vk::kUp, 3},   {vk::kUp, 0},
  };
  std::vector<Step> steps;
  for (const auto& k : keys) {
    // Capturing k by reference is sound because it refers to an element of keys, which lives until
    // the steps have run.
    steps.push_back([&] { backend_.PressKey(k.key); });
    // Checked in a step of its own, since the key pressed in the step before is handled only
    // between the two.
    steps.push_back([&] { EXPECT_EQ(Level(0)->Selected(), k.selected) << k.key; });
  }
  // The last Up left item 0 selected, so this Down moves to 3, "&Tres", and Return chooses it.
  steps.push_back(Press(vk::kDown));
  steps.push_back(Press(vk::kReturn));
  PopupAt({300, 200}, steps);
  EXPECT_EQ(chosen_, std::vector<std::string>{"&Tres"});
}

// "d" belongs to a disabled item alone and does nothing. "c" is shared by items 2 and 3, so it
// only moves the selection: 2, 3, then 2 again. "U" belongs to a single item, which is chosen at
// once, and its case does not matter.
TEST_F(PopupMenuTest, AcceleratorsChooseOrCycleThroughTheItemsSharingTheLetter) {
  Add("&Uno");
  Add("&Dos")->SetEnabled(false);
  Add("&Cinco");
  Add("&Cuatro");
  PopupAt({300, 200}, {Type("d"), Type("c"),
                       [&] {
                         EXPECT_EQ(Level(0)->Selected(), 2);
                         backend_.TypeText("c");
                       },
                       [&] {
                         EXPECT_EQ(Level(0)->Selected(), 3);
                         backend_.TypeText("c");
                       },
                       [&] {
                         EXPECT_EQ(Level(0)->Selected(), 2);
                         backend_.TypeText("U");
                       }});
  EXPECT_EQ(chosen_, std::vector<std::string>{"&Uno"});
}

TEST_F(PopupMenuTest, UnderlinesShowAsTheDesktopSaysOrOnceTheKeysAreUsed) {
  Add("&Xis");
  // The menu as shown when it opens, and after a key that changes nothing else.
  auto images = [&] {
    std::pair<gfx::Bitmap, gfx::Bitmap> shots;
    PopupAt({300, 200}, {[&] {
                           shots.first = backend_.WindowImage(Level(0)->Handle());
                           // Left has nothing to close at the outermost level, so the only effect
                           // is that the menu now counts as used from the keyboard.
                           backend_.PressKey(vk::kLeft);
                         },
                         [&] {
                           shots.second = backend_.WindowImage(Level(0)->Handle());
                           backend_.PressKey(vk::kEscape);
                         }});
    return shots;
  };
  const auto plain = images();
  // Without the desktop setting, underlines appear only after the key. With it, both images must
  // equal the one taken after the key.
  EXPECT_NE(plain.first, plain.second);
  backend_.SetUnderlineAccessKeys(true);
  const auto always = images();
  EXPECT_EQ(always.first, plain.second);
  EXPECT_EQ(always.second, plain.second);
}

TEST_F(PopupMenuTest, SubmenusOpenBesideTheirItemAndCloseOneLevelAtATime) {
  TMenuItem* file = Add("&Arquivo");
  AddItem(file, "&Novo");
  AddItem(file, "&Sair");
  Add("&Outro");
  PopupAt({300, 200}, {
                          Press(vk::kDown),
                          Press(vk::kRight),
                          [&] {
                            // A failed ASSERT leaves only this step's lambda; the later steps
                            // still run, so each step that uses level 1 checks it again.
                            ASSERT_NE(Level(1), nullptr);
                            // Opened from the keyboard, a submenu starts with its first item
                            // selected. Opened by hovering, as further down, it starts with none.
                            EXPECT_EQ(Level(1)->Selected(), 0);
                            // The submenu overlaps its parent by 3 pixels, and its first item
                            // lines up with the item it belongs to.
                            EXPECT_EQ(Level(1)->Left(), Level(0)->BoundsRect().right - 3);
                            EXPECT_EQ(Level(1)->ItemRect(0).top, Level(0)->ItemRect(0).top);
                            backend_.PressKey(vk::kLeft);
                          },
                          [&] {
                            EXPECT_EQ(Level(1), nullptr);
                            EXPECT_EQ(Level(0)->Selected(), 0);
                            backend_.PressKey(vk::kReturn);  // opens it again
                          },
                          [&] {
                            ASSERT_NE(Level(1), nullptr);
                            backend_.PressKey(vk::kEscape);
                          },
                          [&] {
                            EXPECT_EQ(Level(1), nullptr);
                            EXPECT_NE(Level(0), nullptr);
                            backend_.MoveMouse(Center(Level(0)->ItemRect(0)));
                          },
                          [&] {
                            ASSERT_NE(Level(1), nullptr);  // hovering opens it
                            EXPECT_EQ(Level(1)->Selected(), -1);
                            backend_.MoveMouse(Center(Level(1)->ItemRect(1)));
                          },
                          [&] { backend_.Click(Center(Level(1)->ItemRect(1))); },
                      });
  EXPECT_EQ(chosen_, std::vector<std::string>{"&Sair"});
  EXPECT_FALSE(MenuOnScreen());

  // No room on the right: the submenu opens on the left.
  const int right = backend_.ScreenSize().width - 1;
  // At the last pixel column the outer menu itself flips to the left of the point, which leaves
  // its submenu no space on the right. The overlap of 3 pixels is then mirrored.
  PopupAt({right, 200}, {Press(vk::kRight), Press(vk::kDown), Press(vk::kRight), [&] {
                           ASSERT_NE(Level(1), nullptr);
                           EXPECT_EQ(Level(1)->BoundsRect().right, Level(0)->Left() + 3);
                           // One Escape for the submenu and one for the outer menu.
                           backend_.PressKey(vk::kEscape);
                           backend_.PressKey(vk::kEscape);
                         }});
}

// IsShortCut does more than answer: on a match it clicks the item and returns true. The two
// matches below are therefore what fills chosen_.
TEST_F(PopupMenuTest, ShortCutsClickEnabledItemsOnly) {
  TMenuItem* cut = Add("Rec&ortar");
  cut->SetShortCut(16472);
  Add("&Colar")->SetShortCut(scCtrl | 'V');
  TMenuItem* group = Add("&Grupo");
  AddItem(group, "&Dentro")->SetShortCut(vk::kF5);
  menu_->Items()->Items(1)->SetEnabled(false);

  EXPECT_TRUE(menu_->IsShortCut(16472));
  EXPECT_FALSE(menu_->IsShortCut(scCtrl | 'V'));
  // Modifiers must match exactly; an extra Shift keeps Ctrl+X from matching.
  EXPECT_FALSE(menu_->IsShortCut(scCtrl | scShift | 'X'));
  // Zero means no shortcut, and must not match "&Grupo", which has none set.
  EXPECT_FALSE(menu_->IsShortCut(0));
  EXPECT_TRUE(menu_->IsShortCut(vk::kF5));
  // Disabling the parent also shuts off the shortcuts of the items below it, although "&Dentro"
  // itself stays enabled.
  group->SetEnabled(false);
  EXPECT_FALSE(menu_->IsShortCut(vk::kF5));
  EXPECT_EQ(chosen_, (std::vector<std::string>{"Rec&ortar", "&Dentro"}));
}

// The focus is on inner_, which has no menu, so the key has to be looked up in the menu of the
// panel around it.
TEST_F(PopupMenuTest, ContextMenusOfTheFocusedControlAndItsContainersTakeTheirShortCuts) {
  panel_->SetPopupMenu(menu_);
  Add("&Sete")->SetShortCut(scCtrl | '7');
  form_->SetActiveControl(inner_);
  backend_.PressKey('7', backend::kCtrl);
  app_.ProcessMessages();
  EXPECT_EQ(chosen_, std::vector<std::string>{"&Sete"});
}

TEST_F(PopupMenuTest, NoShortCutIsDispatchedWhileAMenuIsOpen) {
  Add("&Sete")->SetShortCut(scCtrl | '7');
  panel_->SetPopupMenu(menu_);
  form_->SetActiveControl(inner_);
  CountingShortCuts commands;
  form_->AddShortCutHandler(&commands);
  PopupAt({300, 200}, {[&] { backend_.PressKey('7', backend::kCtrl); }, Press(vk::kEscape)});
  EXPECT_TRUE(commands.offered.empty());
  EXPECT_TRUE(chosen_.empty());
  // The same handler does receive a shortcut once the menu is closed, which shows that the empty
  // list above was not for want of a registration.
  backend_.PressKey('X', backend::kCtrl);
  app_.ProcessMessages();
  EXPECT_EQ(commands.offered.back(), 16472);
  // The handler is a local and the form outlives it, so it has to be taken out before the test
  // ends.
  form_->RemoveShortCutHandler(&commands);
}

TEST_F(PopupMenuTest, RightClickOpensTheMenuOfTheControlOrOfItsContainer) {
  Add("&Um");
  panel_->SetPopupMenu(menu_);
  const struct {
    TControl* clicked;
    TControl* expectedComponent;  // nullptr: nothing opens
  } cases[] = {{panel_, panel_}, {inner_, panel_}, {form_, nullptr}};
  for (const auto& c : cases) {
    // Clears what the case before left, so that the form's case, where nothing opens, can expect
    // null.
    menu_->SetPopupComponent(nullptr);
    // Client point (3, 4) lies outside the children of the clicked control: inner_ starts at (20,
    // 20) in the panel, the panel at (10, 10) in the form.
    const gfx::Point at = c.clicked->ClientToScreen({3, 4});
    gfx::Point opened{-1, -1};
    bool ran = false;
    WhileOpen(
        [&] {
          backend_.Click(at, MouseButton::Right);
          // The menu opens and runs inside this call, as it handles the queued click.
          app_.ProcessMessages();
        },
        c.expectedComponent ? std::vector<Step>{[&] {
          opened = Level(0)->BoundsRect().TopLeft();
          ran = true;
          backend_.PressKey(vk::kEscape);
        }}
                            : std::vector<Step>{});
    EXPECT_EQ(ran, c.expectedComponent != nullptr);
    // PopupComponent is the control whose menu was found, so a click on inner_ reports panel_.
    EXPECT_EQ(menu_->PopupComponent(), c.expectedComponent);
    if (ran) {
      EXPECT_EQ(opened, at);
    }
  }
  // A menu that does not open by itself stays shut.
  menu_->SetAutoPopup(false);
  WhileOpen(
      [&] {
        backend_.Click(panel_->ClientToScreen({3, 4}), MouseButton::Right);
        app_.ProcessMessages();
      },
      {});
}

// The place comes from the focused control, the menu and PopupComponent from the container that
// supplies the menu.
TEST_F(PopupMenuTest, TheContextMenuKeyOpensTheFocusedControlsMenuAtIt) {
  Add("&Um");
  panel_->SetPopupMenu(menu_);
  form_->SetActiveControl(inner_);
  gfx::Point opened;
  WhileOpen(
      [&] {
        backend_.PressKey(vk::kApps);
        app_.ProcessMessages();
      },
      {[&] {
        opened = Level(0)->BoundsRect().TopLeft();
        backend_.PressKey(vk::kEscape);
      }});
  EXPECT_EQ(opened, inner_->ClientToScreen({0, 0}));
  EXPECT_EQ(menu_->PopupComponent(), panel_);
}

TEST_F(PopupMenuTest, AnErrorInTheChosenItemIsReportedAfterTheMenuHasClosed) {
  // Replaces the handler set by AddItem, so this click is not added to chosen_.
  Add("&Falhar")->OnClick.handler = [&](TComponent*) {
    menuShownAtClick_ = MenuOnScreen();
    throw EInvalidOperation("Falhou");
  };
  std::string boxCaption;
  // The error appears in a modal box that waits for an answer. This handler notes its caption and
  // dismisses it with Return, so that PopupAt can come back.
  Registration token = app_.AddIdleHandler([&] {
    if (TCustomForm* box = app_.TopModalForm()) {
      boxCaption = box->Caption();
      backend_.PressKey(vk::kReturn);
    }
  });
  PopupAt({300, 200}, {Press(vk::kDown), Press(vk::kReturn)});
  token.Reset();
  EXPECT_FALSE(menuShownAtClick_);
  EXPECT_EQ(boxCaption, app_.Title());
  EXPECT_EQ(backend_.GrabWindow(), backend::kNoWindow);
}

TEST_F(PopupMenuTest, ItemsOrTheMenuDestroyedWhileOpenCloseIt) {
  TMenuItem* first = Add("&Um");
  Add("&Dois");
  PopupAt({300, 200}, {[&] { delete first; }});
  EXPECT_FALSE(MenuOnScreen());
  // The menu is destroyed inside its own Popup call, which must return without touching the object
  // again. menu_ dangles from here on, so the test may not open it any more.
  PopupAt({300, 200}, {[&] { delete menu_; }});
  EXPECT_FALSE(MenuOnScreen());
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(PopupMenuTest, AnItemChangedWhileOpenIsShownChanged) {
  TMenuItem* item = Add("&Um");
  PopupAt({300, 200}, {[&] {
            const int width = Level(0)->Width();
            item->SetCaption("&Um texto bem mais comprido");
            // Read in the same step as the change: the window must resize at once and not at the
            // next idle pass.
            EXPECT_GT(Level(0)->Width(), width);
            backend_.PressKey(vk::kEscape);
          }});
}

TEST_F(PopupMenuTest, MenusBuiltFromEntriesRunTheChosenAction) {
  std::vector<std::string> ran;
  // Captures the caption pointer, not a copy of the text, which works because the callers pass
  // string literals.
  auto entry = [&](const char* caption, bool enabled) {
    return TPopupMenu::Entry{caption, enabled, [&ran, caption] { ran.push_back(caption); }};
  };
  const std::vector<TPopupMenu::Entry> entries = {
      entry("&Undo", false), {"-", false, {}},           entry("Cu&t", true),
      entry("&Copy", true),  entry("&Paste", false),     entry("&Delete", true),
      {"-", false, {}},      entry("Select &All", true),
  };
  WhileOpen(
      [&] {
        TPopupMenu::PopupEntries(entries, {300, 200});
      },
      {[&] {
        TMenuWindow* w = Level(0);
        // Asserted before the loop so that it does not ask for items that are not there.
        ASSERT_EQ(w->ItemCount(), 8);
        const bool selectable[] = {false, false, true, true, false, true, false, true};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(w->Selectable(i), selectable[i]) << i;
        // "a" is the access key of "Select &All" alone, so it runs that action and closes the
        // menu.
        backend_.TypeText("a");
      }});
  EXPECT_EQ(ran, std::vector<std::string>{"Select &All"});
}

TEST_F(PopupMenuTest, TheDescriptionRoundTrips) {
  const std::string menuText =
      "object PopupMenu1: TPopupMenu\n"
      "  Left = 32\n"
      "  Top = 88\n"
      "  object Item1: TMenuItem\n"
      "    Caption = '&Configurar Barra de Ferramentas'\n"
      "    ShortCut = 16472\n"
      "    OnClick = Item1Click\n"
      "  end\n"
      "  object Item2: TMenuItem\n"
      "    Caption = 'Sub'\n"
      "    Checked = True\n"
      "    Enabled = False\n"
      "    object Item3: TMenuItem\n"
      "      Caption = '-'\n"
      "    end\n"
      "  end\n"
      "end\n";
  std::string formText = "object MenuTestForm: TMenuTestForm\n";
  // Indents the menu's text by two spaces per line to nest it in the form. Each line of menuText
  // must end in a newline: without one, find returns npos, npos + 1 is 0, and the loop would start
  // over for ever.
  for (std::size_t at = 0; at < menuText.size();) {
    const std::size_t eol = menuText.find('\n', at);
    formText += "  " + menuText.substr(at, eol + 1 - at);
    at = eol + 1;
  }
  // An item in no menu stays on its own.
  formText +=
      "  object Item4: TMenuItem\n"
      "    Caption = 'Solto'\n"
      "  end\n"
      "end\n";

  auto* form = new TMenuTestForm(&app_);
  stream::ReadComponent(stream::ReadText(formText), *form);
  auto* menu = dynamic_cast<TPopupMenu*>(form->FindComponent("PopupMenu1"));
  auto* item1 = dynamic_cast<TMenuItem*>(form->FindComponent("Item1"));
  auto* item2 = dynamic_cast<TMenuItem*>(form->FindComponent("Item2"));
  auto* item3 = dynamic_cast<TMenuItem*>(form->FindComponent("Item3"));
  ASSERT_TRUE(menu && item1 && item2 && item3);
  ASSERT_EQ(menu->Items()->Count(), 2);
  EXPECT_EQ(menu->Items()->Items(0), item1);
  EXPECT_EQ(item3->Parent(), item2);
  // An item at the top level reports the menu as its parent component and not the root item that
  // Items() returns; a nested one reports the item above it.
  EXPECT_EQ(item1->GetParentComponent(), menu);
  EXPECT_EQ(item3->GetParentComponent(), item2);
  EXPECT_TRUE(item3->IsLine());
  EXPECT_EQ(menu->DesignLeft(), 32);

  // Clicking through the shortcut shows that OnClick was bound by name to the form's method.
  EXPECT_TRUE(menu->IsShortCut(16472));
  EXPECT_EQ(form->clickedBy, item1);

  const stream::Object written = stream::WriteComponent(*form);
  const stream::Object* writtenMenu = nullptr;
  for (const stream::Object& child : written.children)
    if (child.name == "PopupMenu1") writtenMenu = &child;
  ASSERT_NE(writtenMenu, nullptr);
  // The menu is written by itself, without the form's indentation, so it can be compared with the
  // original text directly.
  EXPECT_EQ(stream::WriteText(*writtenMenu), menuText);
  auto* item4 = dynamic_cast<TMenuItem*>(form->FindComponent("Item4"));
  ASSERT_NE(item4, nullptr);
  EXPECT_EQ(item4->Parent(), nullptr);
  // With no parent to be written under, the item is still owned by the form and comes out as one
  // of its direct children, after the menu.
  EXPECT_EQ(written.children.back().name, "Item4");
  // Created by the test and not by the fixture; deleted here while app_, its owner, still exists.
  delete form;
}

TEST_F(PopupMenuTest, TheMenuIsDrawnAsTheDesktopDrawsMenus) {
  Add("&Configurar Barra de Ferramentas")->SetDefault(true);
  Add("-");
  Add("Rec&ortar")->SetShortCut(16472);
  TMenuItem* paste = Add("&Colar");
  paste->SetShortCut(scCtrl | 'V');
  paste->SetEnabled(false);
  Add("&Mostrar dicas")->SetChecked(true);
  AddItem(Add("&Janela"), "&Cascata");
  PopupAt({300, 200}, {Press(vk::kDown), Press(vk::kDown), [&] {
                         TMenuWindow* w = Level(0);
                         const gfx::Bitmap shot = backend_.WindowImage(w->Handle());
                         const int width = w->Width(), height = w->Height();
                         const gfx::Point origin = w->BoundsRect().TopLeft();
                         // Item rectangles are in screen coordinates, while the image starts at
                         // the window's corner. With the origin at (300, 200), screen point (305,
                         // 210) is read at (5, 10).
                         auto at = [&](gfx::Point screen) {
                           return shot.At(screen.x - origin.x, screen.y - origin.y);
                         };
                         // Raised border: light top-left, dark bottom-right.
                         EXPECT_EQ(shot.At(0, height / 2), PixelOf(gfx::cl3DLight));
                         EXPECT_EQ(shot.At(width - 1, height / 2), PixelOf(gfx::cl3DDkShadow));
                         EXPECT_EQ(shot.At(1, height / 2), PixelOf(gfx::clBtnHighlight));
                         const gfx::Rect first = w->ItemRect(0);
                         EXPECT_EQ(at({first.left + 2, first.top + 1}), PixelOf(gfx::clMenu));
                         // The two Down keys select item 0 and then, past the separator, item 2.
                         const gfx::Rect cut = w->ItemRect(2);  // selected
                         EXPECT_EQ(at({cut.left + 2, cut.top + 1}), PixelOf(gfx::clHighlight));
                         const gfx::Rect line = w->ItemRect(1);
                         // The separator is a two-pixel groove around the middle of its row: a
                         // dark line just above, a light one on it.
                         const int mid = line.top + line.Height() / 2;
                         EXPECT_EQ(at({line.left + 5, mid - 1}), PixelOf(gfx::clBtnShadow));
                         EXPECT_EQ(at({line.left + 5, mid}), PixelOf(gfx::clBtnHighlight));
                         // The disabled item is etched: grey text over a light copy (counted
                         // where it is brighter than the menu, its edges antialiased).
                         const gfx::Rect disabled = w->ItemRect(3);
                         int grey = 0, light = 0;
                         for (int y = disabled.top; y < disabled.bottom; ++y) {
                           for (int x = disabled.left; x < disabled.right; ++x) {
                             // A comparison adds 1 or 0. The second one looks at the low byte of
                             // the pixel alone, which is enough to tell brighter from darker than
                             // the menu's background.
                             grey += at({x, y}) == PixelOf(gfx::clGrayText);
                             light += (at({x, y}) & 0xFF) > (PixelOf(gfx::clMenu) & 0xFF);
                           }
                         }
                         EXPECT_GT(grey, 20);
                         EXPECT_GT(light, 20);
                         backend_.PressKey(vk::kEscape);
                       }});
}

}  // namespace
