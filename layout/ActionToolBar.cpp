/*
 * Builds a toolbar's buttons, decides which of them fit and gathers the rest in a drop-down menu.
 * A button measures itself in CalcSize and its Paint repeats the same arithmetic, so the two must
 * change together. Layout first shows the controls again, then hides some until the remainder
 * fits, and that visibility is what the menu is later filled from. The menu works on copies, so a
 * choice is traced back to the bar's own item by index before it runs. Menus run in the current
 * TMenuSession, which must end before the items it shows are destroyed.
 */
#include "layout/ActionToolBar.h"

#include <algorithm>

#include "commands/Action.h"
#include "commands/ShortCuts.h"
#include "layout/ActionManager.h"
#include "layout/MenuSession.h"
#include "layout/XPStyle.h"
#include "platform/controls/ControlBar.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/ScreenScale.h"

COMANDOS_REGISTER_COMPONENT(TActionToolBar, TCustomActionBar)

namespace {

// The "More Buttons" button's marks at their designed size: a double chevron over a small arrow
// pointing down.
constexpr gfx::Size kChevronsSize{7, 5};
constexpr gfx::Size kArrowSize{5, 3};

// Both strokes of a chevron meet at its third column: the first covers x 0 to 2 with its tip at
// (2, 2), the second x 4 to 6, which fills the 7 by 5 of kChevronsSize exactly.
void DrawDesignedChevrons(gfx::Canvas& art, gfx::Color c) {
  for (int chevron = 0; chevron < 2; ++chevron) {
    for (int i = 0; i < 3; ++i) {
      art.SetPixel(4 * chevron + i, i, c);
      art.SetPixel(4 * chevron + i, 4 - i, c);
    }
  }
}

// Active() is tested before Current() is touched. Both the root and the opener must match, so a
// menu dropped from another button of the same bar does not make this one look open.
bool SessionDropsFrom(const TCustomActionBar& bar, const TControl* opener) {
  return TMenuSession::Active() && &TMenuSession::Current().Root() == &bar &&
         TMenuSession::Current().Opener() == opener && TMenuSession::Current().MenuCount() > 0;
}

}  // namespace

// TToolButtonControl

TToolButtonControl::TToolButtonControl(TActionToolBar& bar, TActionClientItem& item)
    : TCustomActionControl(bar, item), toolBar_(bar) {
  SetShowHint(true);
}

bool TToolButtonControl::ShowsCaption() const {
  if (!HasGlyph()) return true;
  const TActionClients* list = toolBar_.Items();
  // A bar without a list is treated as coSelective, which leaves the choice to the item.
  switch (list ? list->CaptionOptions() : coSelective) {
    case coNone:
      return false;
    case coAll:
      return true;
    case coSelective:
      return ActionClient().ShowCaption();
  }
  // Reached only if CaptionOptions holds none of the three values above.
  return true;
}

namespace {

TButtonLayout GlyphLayoutOf(const TCustomActionBar& bar) {
  return bar.ActionClient() ? bar.ActionClient()->GlyphLayout() : blGlyphLeft;
}

bool SideBySide(TButtonLayout layout) {
  return layout == blGlyphLeft || layout == blGlyphRight;
}

}  // namespace

// The layout places a button by this size and FitButtons adds these sizes up, so whatever Paint
// draws has to fit in it. With the glyph on the left, a 16 by 16 glyph and a caption 40 wide: 2 *
// 3 + 16 + 4 + (40 + 2) = 68 across.
gfx::Size TToolButtonControl::CalcSize() const {
  const gfx::Size glyph = HasGlyph() ? toolBar_.GlyphSize() : gfx::Size{};
  if (ActionClient().Separator()) return {6, toolBar_.GlyphSize().height + 4};
  const gfx::Font& font = Font().Value();
  const bool caption = ShowsCaption();
  const int textWidth = caption ? gfx::CaptionWidth(font, ActionClient().Caption()) + 2 : 0;
  const int textHeight = caption ? gfx::MetricsOf(font).height : 0;
  // The gap counts only between two things that are really there; a lone glyph or a lone caption
  // gets none.
  const bool both = glyph.width > 0 && caption;
  gfx::Size size;
  if (SideBySide(GlyphLayoutOf(toolBar_))) {
    size = {2 * kPadding + glyph.width + (both ? kGlyphGap : 0) + textWidth,
            std::max(glyph.height, textHeight) + 4};
  } else {
    size = {2 * kPadding + std::max(glyph.width, textWidth),
            glyph.height + (both ? kGlyphGap / 2 : 0) + textHeight + 4};
  }
  // The arrow part is added to the width whatever side the glyph is on, as Paint cuts it off the
  // right edge in each layout.
  if (DropsDown()) size.width += xpstyle::kDropDownArrowWidth;
  return size;
}

void TToolButtonControl::Paint(gfx::Canvas& canvas) {
  const TXPColorMap& colors = toolBar_.ColorMap();
  const int w = Width(), h = Height();
  if (ActionClient().Separator()) {
    canvas.VLine(w / 2, 3, h - 3, colors.FrameColor());
    return;
  }
  // An open menu gives its heading the pressed look. While a session is active, on this bar or
  // another, the hot look is withheld, so just the opener stands out.
  const bool open = SessionDropsFrom(toolBar_, this);
  const bool hot = hot_ && Enabled() && !TMenuSession::Active();
  if (open || pressedOver_)
    xpstyle::DrawHighlight(canvas, {0, 0, w, h}, colors, true);
  else if (hot)
    xpstyle::DrawHighlight(canvas, {0, 0, w, h}, colors, false);
  else if (Action() && Action()->Checked())
    xpstyle::DrawChecked(canvas, {0, 0, w, h}, colors);

  const int arrow = DropsDown() ? xpstyle::kDropDownArrowWidth : 0;
  // Glyph and caption are centred in what the arrow part leaves, not in the whole button.
  const gfx::Rect content{0, 0, w - arrow, h};
  const gfx::Size glyph = HasGlyph() ? toolBar_.GlyphSize() : gfx::Size{};
  const gfx::Font& font = Font().Value();
  const std::string& caption = ActionClient().Caption();
  const bool showsCaption = ShowsCaption();
  const gfx::Size text =
      showsCaption ? gfx::Size{gfx::CaptionWidth(font, caption), gfx::MetricsOf(font).height}
                   : gfx::Size{};
  const bool both = glyph.width > 0 && showsCaption;
  const TButtonLayout layout = GlyphLayoutOf(toolBar_);
  gfx::Point glyphAt, textAt;
  if (SideBySide(layout)) {
    // Glyph, gap and caption are centred as one block. In the 68 wide example of CalcSize the
    // block is 16 + 4 + 40 = 60 and left is 4, so the glyph starts at 4 and the caption at 4 + 60
    // - 40 = 24. With the glyph on the right the two swap ends of the same block.
    const int block = glyph.width + (both ? kGlyphGap : 0) + text.width;
    const int left = content.left + (content.Width() - block) / 2;
    const bool glyphFirst = layout == blGlyphLeft;
    glyphAt = {glyphFirst ? left : left + block - glyph.width, (h - glyph.height) / 2};
    textAt = {glyphFirst ? left + block - text.width : left, (h - text.height) / 2};
  } else {
    const int block = glyph.height + (both ? kGlyphGap / 2 : 0) + text.height;
    const int top = (h - block) / 2;
    const bool glyphFirst = layout == blGlyphTop;
    glyphAt = {(content.Width() - glyph.width) / 2, glyphFirst ? top : top + block - glyph.height};
    textAt = {(content.Width() - text.width) / 2, glyphFirst ? top + block - text.height : top};
  }
  if (glyph.width > 0) DrawGlyph(canvas, glyphAt, hot && !pressedOver_);
  if (showsCaption)
    canvas.DrawCaption(font, textAt, caption,
                       Enabled() ? colors.FontColor() : colors.DisabledFontColor(), true);
  if (arrow > 0) {
    if (hot || open) canvas.VLine(content.right, 0, h, colors.BtnFrameColor());
    xpstyle::DrawArrowDown(canvas, {content.right, 0, w, h},
                           Enabled() ? colors.FontColor() : colors.DisabledFontColor());
  }
  DrawCustomizeFrame(canvas);
}

// A heading has no command and so no tooltip, and an open menu silences the tooltips of the whole
// bar.
std::string TToolButtonControl::TooltipText(gfx::Point) const {
  if (TMenuSession::Active() || !toolBar_.ShowsHints() || !Action()) return {};
  return ::TooltipText(Action()->Hint(), Action()->ShortCut());
}

void TToolButtonControl::MouseEnter() {
  hot_ = true;
  Invalidate();
}

void TToolButtonControl::MouseLeave() {
  hot_ = false;
  Invalidate();
}

// A heading opens its menu on the press itself, while a command button is merely armed here and
// runs in MouseUp. In customize mode the press goes to the base class instead, so neither happens.
void TToolButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (toolBar_.CustomizeMode()) {
    TCustomActionControl::MouseDown(button, shift, x, y);
    return;
  }
  if (button != TMouseButton::mbLeft || !Enabled()) return;
  if (DropsDown()) {
    TMenuSession::Start(toolBar_, this, true, false);
    return;
  }
  if (!Action()) return;
  // pressed_ lasts until the release or the loss of capture; pressedOver_ follows whether the
  // pointer is still on the button.
  pressed_ = pressedOver_ = true;
  Invalidate();
}

void TToolButtonControl::MouseMove(TShiftState shift, int x, int y) {
  if (!pressed_) return;
  const bool over = ClientRect().Contains({x, y});
  // Repaints just when the pointer crosses the button's edge, not on every move.
  if (over == pressedOver_) return;
  pressedOver_ = over;
  Invalidate();
}

void TToolButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!pressed_ || button != TMouseButton::mbLeft) return;
  // Worked out before the flags are cleared. A release outside the button, or on one disabled
  // since the press, runs nothing.
  const bool clicked = pressedOver_ && Enabled();
  pressed_ = pressedOver_ = false;
  Invalidate();
  // The last thing done here: running the command may rebuild the bar.
  if (clicked && toolBar_.Manager()) toolBar_.Manager()->ExecuteButton(ActionClient());
}

// A press that is interrupted is dropped without running the command. After a normal release
// pressed_ is already false and nothing happens here.
void TToolButtonControl::CaptureLost() {
  if (!pressed_) return;
  pressed_ = pressedOver_ = false;
  Invalidate();
}

// TMoreButtonsControl

int TMoreButtonsControl::StandardWidth() {
  return ScreenScaled(kWidth);
}

TMoreButtonsControl::TMoreButtonsControl(TActionToolBar& bar) : TControl(&bar), bar_(bar) {
  SetParent(&bar);
  SetShowHint(true);
}

void TMoreButtonsControl::Paint(gfx::Canvas& canvas) {
  const TXPColorMap& colors = bar_.ColorMap();
  const int w = Width(), h = Height();
  const bool open = SessionDropsFrom(bar_, this);
  if (open || (hot_ && !TMenuSession::Active()))
    xpstyle::DrawHighlight(canvas, {0, 0, w, h}, colors, open);
  // Pixel art, like the glyphs: the chevrons hang from the top, the arrow stands on the bottom.
  const gfx::Color c = colors.FontColor();
  // At scale 1 the chevrons start 4 below the top, and the arrow, 3 high from h - 7, ends 4 above
  // the bottom, so both marks keep the same distance from their edge.
  DrawScreenScaled(canvas, {w / 2 - ScreenScaled(4), ScreenScaled(4)}, kChevronsSize,
                   [c](gfx::Canvas& art) { DrawDesignedChevrons(art, c); });
  DrawScreenScaled(canvas, {w / 2 - ScreenScaled(2), h - ScreenScaled(7)}, kArrowSize,
                   [c](gfx::Canvas& art) {
                     xpstyle::DrawArrowDown(art, {0, 0, kArrowSize.width, kArrowSize.height}, c);
                   });
}

void TMoreButtonsControl::MouseEnter() {
  hot_ = true;
  Invalidate();
}

void TMoreButtonsControl::MouseLeave() {
  hot_ = false;
  Invalidate();
}

void TMoreButtonsControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) bar_.DropMoreButtons();
}

// TActionToolBar

TActionToolBar::TActionToolBar(TComponent* owner) : TCustomActionBar(owner) {}

// The base destructor ends the session too, but it runs after this class's members are destroyed,
// which would be too late for the menu's items.
TActionToolBar::~TActionToolBar() {
  // The "More Buttons" menu shows moreItems_: it closes before they go.
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this) TMenuSession::End();
}

TCustomActionControl* TActionToolBar::CreateControl(TActionClientItem& item) {
  return new TToolButtonControl(*this, item);
}

// A bar without an entry, or a floating one, grows instead and has no "More Buttons" button.
bool TActionToolBar::KeepsSize() const {
  return ActionClient() && !ActionClient()->AutoSize() && !TControlBar::IsFloating(this);
}

void TActionToolBar::DockedChanged(bool floating) {
  // AutoSize is read before the base call, which turns it off on docking; after that call the test
  // would fail and the bar would not widen. The room added is what LayOutControls takes away
  // again: with 200 needed, a button of 13 and no spacing, the bar becomes at least 213 long.
  if (!floating && ActionClient() && ActionClient()->AutoSize()) {
    const gfx::Size need = NeededSize();
    const int more = TMoreButtonsControl::StandardWidth() + Spacing();
    if (Vertical())
      SetBounds(Left(), Top(), Width(), std::max(Height(), need.height + more));
    else
      SetBounds(Left(), Top(), std::max(Width(), need.width + more), Height());
  }
  TCustomActionBar::DockedChanged(floating);
}

std::vector<TActionClientItem*> TActionToolBar::HiddenItems() const {
  std::vector<TActionClientItem*> hidden;
  for (TCustomActionControl* c : ItemControls())
    if (!c->Visible()) hidden.push_back(&c->ActionClient());
  return hidden;
}

void TActionToolBar::LayOutControls() {
  // An earlier pass may have hidden some buttons. They come back first, so that a bar that has
  // grown shows them again and FitButtons chooses afresh.
  for (TCustomActionControl* c : ItemControls()) c->SetVisible(true);
  if (!KeepsSize()) {
    delete moreButtons_;
    moreButtons_ = nullptr;
    TCustomActionBar::LayOutControls();
    return;
  }
  if (!moreButtons_) moreButtons_ = new TMoreButtonsControl(*this);
  const int margin = Vertical() ? VertMargin() : HorzMargin();
  const int extent = Vertical() ? Height() : Width();
  const int more = TMoreButtonsControl::StandardWidth();
  // Both margins, the "More Buttons" button and the spacing before it come off the length: 200
  // long with margins of 1, a button of 13 and no spacing leaves 185. This has to precede the base
  // layout, which places visible controls only.
  FitButtons(extent - 2 * margin - more - Spacing());
  TCustomActionBar::LayOutControls();
  moreButtons_->SetBoundsRect(Vertical()
                                  ? gfx::Rect::FromXYWH(HorzMargin(), Height() - margin - more,
                                                        Width() - 2 * HorzMargin(), more)
                                  : gfx::Rect::FromXYWH(Width() - margin - more, VertMargin(), more,
                                                        Height() - 2 * VertMargin()));
}

// Hides one button per round and measures again, because the spacing shrinks along with the count.
// Three buttons of 23 in a room of 50 need 69, so one goes and 46 fits. The last visible button
// stays even where it is too long.
void TActionToolBar::FitButtons(int room) {
  const std::vector<TCustomActionControl*>& controls = ItemControls();
  const bool vertical = Vertical();
  auto needed = [&] {
    int total = 0, shown = 0;
    for (const TCustomActionControl* c : controls) {
      if (!c->Visible()) continue;
      const gfx::Size s = c->CalcSize();
      total += vertical ? s.height : s.width;
      ++shown;
    }
    return total + Spacing() * std::max(0, shown - 1);
  };
  const bool byUse = Items() && Items()->HideUnused();
  while (needed() > room) {
    std::vector<TCustomActionControl*> shown;
    for (TCustomActionControl* c : controls)
      if (c->Visible()) shown.push_back(c);
    if (shown.size() <= 1) return;
    TCustomActionControl* victim = shown.back();
    if (byUse) {
      // The one used longest ago, the first button aside; of equals, the later one.
      auto usedBefore = [](const TActionClientItem& a, const TActionClientItem& b) {
        // A UsageCount of -1 ranks as more recently used than any other count, so such buttons are
        // hidden last.
        if ((a.UsageCount() == -1) != (b.UsageCount() == -1)) return b.UsageCount() == -1;
        return a.LastSession() < b.LastSession() ||
               (a.LastSession() == b.LastSession() && a.UsageCount() < b.UsageCount());
      };
      // At least two buttons are visible here, so shown[1] exists. The first is never a candidate,
      // and replacing the victim on a tie is what makes the later of two equals go.
      victim = shown[1];
      for (std::size_t i = 2; i < shown.size(); ++i)
        if (!usedBefore(victim->ActionClient(), shown[i]->ActionClient())) victim = shown[i];
    }
    victim->SetVisible(false);
  }
}

void TActionToolBar::DropMoreButtons() {
  // The open menu may be showing moreItems_, which is replaced below, so it is closed first.
  TMenuSession::End();
  if (!moreButtons_) return;
  moreItems_ = std::make_unique<TActionClients>(nullptr);
  moreSources_ = HiddenItems();
  addRemove_ = reset_ = nullptr;
  // Copies are added in the order of moreSources_, so the copy at index i stands for
  // moreSources_[i]. ChooseFromMore relies on this, which is why the fixed entries come after the
  // copies.
  for (TActionClientItem* item : moreSources_) moreItems_->Add()->Assign(*item);
  TActionManager* manager = Manager();
  const TActionBarItem* designed = ActionClient() && manager && manager->OnDesignedEntry
                                       ? manager->OnDesignedEntry(ActionClient()->Index())
                                       : nullptr;
  if (designed) {
    if (moreItems_->Count() > 0) moreItems_->Add()->SetCaption("-");
    addRemove_ = moreItems_->Add();
    addRemove_->SetCaption("&Add or Remove Buttons");
    // A row per command of the designed entry, then of the buttons there are now.
    std::vector<TCustomAction*> commands;
    // Items without a command, such as headings, give no row, and a command found twice gives one,
    // at its first place.
    auto collect = [&commands](const TActionClients* list) {
      if (!list) return;
      for (TCollectionItem* i : list->ItemList()) {
        TCustomAction* a = static_cast<TActionClientItem*>(i)->Action();
        if (a && std::ranges::find(commands, a) == commands.end()) commands.push_back(a);
      }
    };
    collect(designed->ExistingItems());
    collect(Items());
    for (TCustomAction* a : commands) addRemove_->Items().Add()->SetAction(a);
    reset_ = moreItems_->Add();
    reset_->SetCaption("Reset Toolbar");
  }
  if (moreItems_->Count() == 0) return;
  TMenuSession::ItemStates states;
  states.checked = [this](const TActionClientItem& item) { return CheckedInMore(item); };
  // A row of "&Add or Remove Buttons" shows or hides a button, whatever its command's state.
  states.available = [this](const TActionClientItem& item) -> bool {
    if (item.ParentItem() == addRemove_ || &item == reset_) return true;
    if (item.Action()) return item.Action()->Enabled();
    return item.HasItems();
  };
  TMenuSession::StartWith(
      *this, *moreButtons_, *moreItems_, [this](TActionClientItem& item) { ChooseFromMore(item); },
      std::move(states));
}

// The choice is a copy, so what runs or changes is found again among the bar's own items.
void TActionToolBar::ChooseFromMore(TActionClientItem& chosen) {
  // The path from the menu's own top-level item down to what was chosen.
  std::vector<int> path;
  TActionClientItem* top = &chosen;
  // For the third row under the first sub-item of a copied heading, path becomes {0, 2}; the
  // heading's own index is not part of it.
  for (; top->ParentItem(); top = top->ParentItem()) path.insert(path.begin(), top->Index());
  TActionManager* manager = Manager();
  if (top == reset_) {
    if (ActionClient() && manager && manager->OnRestoreEntry)
      manager->OnRestoreEntry(ActionClient()->Index());
    return;
  }
  if (top == addRemove_) {
    // The heading itself has no command, so choosing it ends here. Otherwise the first item with
    // the command is shown or hidden, and a command without an item gets a new one at the end of
    // the list.
    TCustomAction* action = chosen.Action();
    if (!action || !Items()) return;
    for (TCollectionItem* i : Items()->ItemList()) {
      auto* item = static_cast<TActionClientItem*>(i);
      if (item->Action() == action) {
        item->SetVisible(!item->Visible());
        return;
      }
    }
    Items()->Add()->SetAction(action);
    return;
  }
  const int index = top->Index();
  // The copies come first in the menu, so an index past the sources is one of the added entries
  // and has nothing to run.
  if (index >= static_cast<int>(moreSources_.size()) || !Items()) return;
  // The pointer is merely compared until it is found in the list, since its item may be gone by
  // now.
  TActionClientItem* source = moreSources_[index];
  // The layout may have changed while the menu was open.
  if (std::ranges::find(Items()->ItemList(), source) == Items()->ItemList().end()) return;
  // Follows the same indexes down through the live sub-items. If a level has become shorter or has
  // vanished, nothing runs.
  for (int step : path) {
    const TActionClients* sub = source->ExistingItems();
    if (!sub || step >= sub->Count()) return;
    source = sub->ActionClients(step);
  }
  if (manager) manager->ExecuteMenuItem(*source);
}

// Under "&Add or Remove Buttons" the tick shows whether the command's first button is visible, the
// same item that ChooseFromMore toggles; a command without a button is unticked. Elsewhere it is
// the command's own check.
bool TActionToolBar::CheckedInMore(const TActionClientItem& item) const {
  if (addRemove_ && item.ParentItem() == addRemove_ && Items()) {
    for (TCollectionItem* i : Items()->ItemList()) {
      const auto* button = static_cast<const TActionClientItem*>(i);
      if (button->Action() == item.Action()) return button->Visible();
    }
    return false;
  }
  return item.Action() && item.Action()->Checked();
}
