/*
 * Drop-down menus: each window holds one column bar, which turns an item list into rows, paints
 * its own frame and scroll arrows, and tells the window whenever its size changes. Control runs
 * from the list through ItemsToShow and RecreateControls to LayOutControls, which settles the
 * viewport and scroll range and ends in the window's MenuResized. The window places itself on the
 * screen with room for its shadow, and its revealed_ height limits what the bar and the rows paint
 * while the opening animation runs. State common to the open menus, such as the expanded flag and
 * the opener, is read from the running TMenuSession. Shadow and unrevealed parts are made by
 * painting the program's windows beneath again.
 */
#include "layout/ActionPopupMenu.h"

#include <algorithm>

#include "commands/Action.h"
#include "commands/ShortCuts.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/MenuSession.h"
#include "layout/Personalization.h"
#include "layout/XPStyle.h"
#include "platform/gfx/ColorMath.h"
#include "platform/wm/Application.h"
#include "platform/wm/ScreenScale.h"

namespace {

constexpr int kMinimumMenuWidth = 48;
constexpr int kShortCutGap = 24;
constexpr int kScrollArrowHeight = 12;
constexpr int kScrollIntervalMs = 50;
constexpr int kAnimationIntervalMs = 15;

gfx::Size ScreenSize() {
  // Without an application there is no screen to ask; 16384 pixels each way leaves a menu of
  // ordinary size unnarrowed and unscrolled.
  return Application ? Application->Backend().ScreenSize() : gfx::Size{1 << 14, 1 << 14};
}

// The shadow a menu of root casts, grown with the text like the rest of the art.
int MenuShadowSize(const TCustomActionBar& root) {
  return root.MenuShadows() ? ScreenScaled(xpstyle::kMenuShadow) : 0;
}

// How dark a shadow of size pixels is at a distance from the menu's edge, fading outwards in its
// designed steps, each as wide as a designed pixel is on the screen.
int ShadowDarkness(int distance, int size) {
  static constexpr int kDarkness[xpstyle::kMenuShadow] = {78, 54, 32, 14};
  // Keeps the table index in range and the division below from meeting a size of 0, since every
  // distance returns here then.
  if (distance < 0 || distance >= size) return 0;
  // Scales the distance back to designed pixels: if kMenuShadow is 4 and size is 8, distances 0
  // and 1 give 78, 2 and 3 give 54, and 6 and 7 give 14.
  return kDarkness[distance * xpstyle::kMenuShadow / size];
}

}  // namespace

// TMenuItemControl

TMenuItemControl::TMenuItemControl(TActionPopupMenu& menu, TActionClientItem& item)
    : TCustomActionControl(menu, item), menu_(menu) {
  Refresh();
}

// The session is asked first and may give no answer, in which case the control's ordinary state
// counts. In customize mode the session is not asked at all.
bool TMenuItemControl::Available() const {
  if (TMenuSession::Active() && !menu_.CustomizeMode())
    if (std::optional<bool> available = TMenuSession::Current().Available(ActionClient()))
      return *available;
  return TCustomActionControl::Available();
}

void TMenuItemControl::SetUnused(bool v) {
  if (v == unused_) return;
  unused_ = v;
  Invalidate();
}

// CalcSize and Paint both take the column from here, so the measured width matches what is drawn.
int TMenuItemControl::GlyphColumnWidth() const {
  return menu_.GlyphSize().width + 2 * xpstyle::kGlyphColumnPadding + 2;
}

gfx::Size TMenuItemControl::CalcSize() const {
  const TActionClientItem& item = ActionClient();
  const int column = GlyphColumnWidth();
  if (item.Separator()) return {column + xpstyle::kCaptionIndent, xpstyle::kSeparatorHeight};
  const gfx::Font& font = Font().Value();
  const int height = std::max(menu_.GlyphSize().height + 6, gfx::MetricsOf(font).height + 8);
  // The same parts Paint sets aside, with room for the arrow even when the item has no sub-items,
  // so shortcut texts line up. A row exactly this wide leaves the caption exactly CaptionWidth
  // pixels, which Paint still accepts as fitting.
  int width = column + xpstyle::kCaptionIndent + gfx::CaptionWidth(font, item.Caption()) +
              xpstyle::kSubmenuArrowWidth;
  // Must stay the same test as in Paint: a shortcut drawn but not measured would shorten the
  // caption to an ellipsis.
  if (item.ShowShortCut() && item.ShortCut() != 0)
    width += kShortCutGap + gfx::TextWidth(font, ShortCutToText(item.ShortCut()));
  return {width, height};
}

void TMenuItemControl::Paint(gfx::Canvas& canvas) {
  // A row scrolled partly out of the viewport keeps its full bounds, so without this clip it would
  // paint over the scroll arrows.
  menu_.ClipItem(canvas, *this);
  const TXPColorMap& colors = menu_.ColorMap();
  const TActionClientItem& item = ActionClient();
  const int w = Width(), h = Height();
  const int column = GlyphColumnWidth();
  canvas.FillRect({0, 0, w, h}, colors.MenuColor());
  canvas.FillRect({0, 0, column, h}, unused_ ? colors.UnusedColor() : colors.BtnSelectedColor());
  if (item.Separator()) {
    canvas.HLine(column + xpstyle::kCaptionIndent, w, h / 2, colors.FrameColor());
    return;
  }
  // Covers the glyph column too, so it has to come before the glyph, the check mark and the texts.
  if (Selected()) xpstyle::DrawHighlight(canvas, {0, 0, w, h}, colors, false);
  const gfx::Size glyph = menu_.GlyphSize();
  // The column is the glyph plus twice the padding plus 2, so this left edge works out at exactly
  // kGlyphColumnPadding, with two pixels more on the glyph's right.
  const gfx::Rect glyphBox = gfx::Rect::FromXYWH((column - glyph.width) / 2 - 1,
                                                 (h - glyph.height) / 2, glyph.width, glyph.height);
  // A selected row already has its highlight, so the checked box is left out there; the check mark
  // stands in only where the item has no glyph.
  if (TMenuSession::Active() && TMenuSession::Current().Checked(item)) {
    if (!Selected()) xpstyle::DrawChecked(canvas, glyphBox.Inflate(2, 2), colors);
    if (!HasGlyph()) xpstyle::DrawCheckMark(canvas, glyphBox, colors.FontColor());
  }
  if (HasGlyph()) DrawGlyph(canvas, glyphBox.TopLeft(), Selected());
  const gfx::Font& font = Font().Value();
  const gfx::Color text = Enabled() ? colors.FontColor() : colors.DisabledFontColor();
  const int textTop = (h - gfx::MetricsOf(font).height) / 2;
  const int captionLeft = column + xpstyle::kCaptionIndent;
  int captionRight = w - xpstyle::kSubmenuArrowWidth;
  if (item.ShowShortCut() && item.ShortCut() != 0) {
    const std::string shortCut = ShortCutToText(item.ShortCut());
    // Right-aligned against the arrow's space; the caption then has to end kShortCutGap before
    // this point.
    const int x = w - xpstyle::kSubmenuArrowWidth - gfx::TextWidth(font, shortCut);
    canvas.DrawText(font, {x, textTop}, shortCut, text);
    captionRight = x - kShortCutGap;
  }
  // A caption wider than the menu may grow (the screen's width) ends in "...".
  if (gfx::CaptionWidth(font, item.Caption()) <= captionRight - captionLeft)
    canvas.DrawCaption(font, {captionLeft, textTop}, item.Caption(), text,
                       menu_.ShowAccelerators());
  else
    canvas.DrawText(font, {captionLeft, textTop}, gfx::StripAccelerator(item.Caption()), text,
                    std::max(0, captionRight - captionLeft), gfx::TextOverflow::Ellipsis);
  if (HasSubItems())
    xpstyle::DrawArrowRight(canvas, {w - xpstyle::kSubmenuArrowWidth, 0, w, h}, text);
  // Drawn last so that nothing in the row covers it.
  DrawCustomizeFrame(canvas);
}

// TMenuExpandButton

TMenuExpandButton::TMenuExpandButton(TActionPopupMenu& menu) : TControl(&menu), menu_(menu) {
  SetParent(&menu);
  SetShowHint(true);
}

void TMenuExpandButton::SetHot(bool v) {
  if (v == hot_) return;
  hot_ = v;
  Invalidate();
}

void TMenuExpandButton::Paint(gfx::Canvas& canvas) {
  menu_.ClipItem(canvas, *this);
  const TXPColorMap& colors = menu_.ColorMap();
  const gfx::Rect r{0, 0, Width(), Height()};
  canvas.FillRect(r, colors.MenuColor());
  if (hot_) xpstyle::DrawHighlight(canvas, r, colors, false);
  // Two chevrons pointing down.
  const int cx = Width() / 2, cy = Height() / 2 - 3;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 3; ++i) {
      // Both strokes move inwards a pixel per line: for i = 0 they start at cx - 3 and cx + 2, for
      // i = 2 at cx - 1 and cx, where they meet in the tip. The second chevron lies four pixels
      // lower.
      const int y = cy + row * 4 + i;
      canvas.HLine(cx - 3 + i, cx - 1 + i, y, colors.FontColor());
      canvas.HLine(cx + 2 - i, cx + 4 - i, y, colors.FontColor());
    }
}

// TActionPopupMenu

TActionPopupMenu::TActionPopupMenu(TActionMenuWindow& window, TCustomActionBar& root,
                                   TActionClients& list, int level)
    : TCustomActionBar(&window), window_(window), root_(root), level_(level) {
  SetParent(&window);
  SetAllowHiding(true);
  SetActionManager(root.Manager());
  ColorMap().Assign(root.ColorMap());
  Font().Assign(root.Font());
  if (root.CustomizeMode()) SetCustomizeMode(true);
  // Expand records its choice in the session, so a submenu opened after it starts expanded as
  // well.
  expanded_ = TMenuSession::Active() && TMenuSession::Current().Expanded();
  SetOrientation(boTopToBottom);
  SetHorzMargin(xpstyle::kMenuBorder);
  SetVertMargin(xpstyle::kMenuBorder);
  // The items come last because choosing and building the rows reads the manager, the customize
  // mode and expanded_, all set above.
  SetItems(&list);
}

// Gives nullptr for an index outside the rows, including -1, which lets callers pass selected_
// unchecked or loop until nothing comes back. The cast holds because CreateControl makes nothing
// but TMenuItemControl.
TMenuItemControl* TActionPopupMenu::ItemControl(int index) const {
  const auto& controls = ItemControls();
  return index >= 0 && index < static_cast<int>(controls.size())
             ? static_cast<TMenuItemControl*>(controls[index])
             : nullptr;
}

void TActionPopupMenu::SetSelected(int index) {
  // An index without a row means no selection, so one past the end clears it.
  if (!ItemControl(index)) index = -1;
  if (index == selected_) return;
  if (TMenuItemControl* old = ItemControl(selected_)) old->SetSelected(false);
  selected_ = index;
  TMenuItemControl* c = ItemControl(index);
  if (!c) return;
  c->SetSelected(true);
  TMenuExpander::Current().SelectionMoved(*this);
  // Scrolls by no more than it takes to bring the row in: with the viewport starting at 13 and the
  // row's top at 5, ScrollBy(-8) moves the row down to 13. A row already in view stays where it
  // is.
  if (c->Top() < viewport_.top)
    ScrollBy(c->Top() - viewport_.top);
  else if (c->BoundsRect().bottom > viewport_.bottom)
    ScrollBy(c->BoundsRect().bottom - viewport_.bottom);
}

int TActionPopupMenu::ControlAt(gfx::Point p) const {
  // Rows scrolled out of view still have bounds, which may lie under an arrow or the expand
  // button; testing the viewport first keeps them from being hit there.
  if (!viewport_.Contains(p)) return -1;
  const auto& controls = ItemControls();
  for (int i = 0; i < static_cast<int>(controls.size()); ++i)
    if (controls[i]->BoundsRect().Contains(p)) return i;
  return -1;
}

bool TActionPopupMenu::OverExpandButton(gfx::Point p) const {
  return expandButton_ && expandButton_->BoundsRect().Contains(p);
}

void TActionPopupMenu::Expand() {
  // The session hears of it even when this menu is expanded already, as menus opened later read
  // the flag from there.
  if (TMenuSession::Active()) TMenuSession::Current().SetExpanded(true);
  if (expanded_) return;
  expanded_ = true;
  // The item is remembered rather than its index, because RecreateControls clears the selection
  // and the dormant items that appear shift the rows: with two of them above it, row 2 becomes row
  // 4.
  const TMenuItemControl* selected = ItemControl(selected_);
  const TActionClientItem* item = selected ? &selected->ActionClient() : nullptr;
  RecreateControls();
  if (TCustomActionControl* c = FindItemControl(item)) {
    const auto& controls = ItemControls();
    SetSelected(static_cast<int>(std::ranges::find(controls, c) - controls.begin()));
  }
}

// Without an OnIsDormant hook no item can be left out, so such a menu never counts as collapsed.
bool TActionPopupMenu::Collapsed() const {
  const TActionManager* m = ActionManager();
  return !CustomizeMode() && !expanded_ && m && m->OnIsDormant;
}

bool TActionPopupMenu::Dormant(const TActionClientItem& item) const {
  const TActionManager* m = ActionManager();
  return m && m->OnIsDormant && m->OnIsDormant(item);
}

// Filters first and trims separators after, since leaving items out can bring a separator to an
// end. Collapsed, with B dormant, the list separator, A, separator, B, separator is filtered to
// separator, A, separator, separator and trimmed to A alone.
std::vector<TActionClientItem*> TActionPopupMenu::ItemsToShow() const {
  std::vector<TActionClientItem*> shown;
  if (!Items()) return shown;
  const bool collapsed = Collapsed();
  for (TCollectionItem* i : Items()->ItemList()) {
    auto* item = static_cast<TActionClientItem*>(i);
    if (CustomizeMode() || (item->Visible() && !(collapsed && Dormant(*item))))
      shown.push_back(item);
  }
  if (CustomizeMode()) return shown;
  while (!shown.empty() && shown.front()->Separator()) shown.erase(shown.begin());
  while (!shown.empty() && shown.back()->Separator()) shown.pop_back();
  return shown;
}

TCustomActionControl* TActionPopupMenu::CreateControl(TActionClientItem& item) {
  return new TMenuItemControl(*this, item);
}

void TActionPopupMenu::RecreateControls() {
  // Whatever a menu shows counts as showing its caption; the menu itself need not hear of it.
  quiet_ = true;
  for (TActionClientItem* item : ItemsToShow()) item->SetShowCaption(true);
  quiet_ = false;
  // The old index refers to rows about to be replaced; keeping it would let SetSelected unselect
  // an unrelated new row.
  selected_ = -1;
  TCustomActionBar::RecreateControls();
  bool leftOut = false;
  // Looks through the whole list, as the rows just built no longer tell what was left out.
  if (Items() && !CustomizeMode() && ActionManager() && ActionManager()->OnIsDormant) {
    for (TCollectionItem* i : Items()->ItemList()) {
      auto* item = static_cast<TActionClientItem*>(i);
      // Invisible items do not count, since expanding would not show them either, and a dormant
      // separator alone is no reason for a button.
      if (item->Visible() && !item->Separator() && Dormant(*item)) leftOut = true;
    }
    // Dormant rows are present only in an expanded menu, so only there is there anything to mark.
    if (expanded_)
      for (int i = 0; ItemControl(i); ++i)
        ItemControl(i)->SetUnused(Dormant(ItemControl(i)->ActionClient()));
  }
  const bool wantsButton = leftOut && !expanded_;
  if (wantsButton && !expandButton_) expandButton_ = new TMenuExpandButton(*this);
  if (!wantsButton && expandButton_) {
    // The pointer is cleared along with the button because LayOutControls, OverExpandButton and
    // ClipItem all go by it.
    delete expandButton_;
    expandButton_ = nullptr;
  }
  // Has to follow the making or deleting of the button, whose height is part of the menu's.
  LayOutControls();
}

// Measures the rows, fixes the bar's size and viewport, then places the rows from scrollPos_.
// ScrollBy runs it too, so it must give the same size for unchanged items.
void TActionPopupMenu::LayOutControls() {
  const int border = xpstyle::kMenuBorder;
  const int shadow = MenuShadowSize(root_);
  const gfx::Size screen = ScreenSize();
  int width = kMinimumMenuWidth, height = 0;
  for (TCustomActionControl* c : ItemControls()) {
    const gfx::Size s = c->CalcSize();
    width = std::max(width, s.width);
    height += s.height;
  }
  // A menu without rows still gets some height, so there is a box to see.
  if (ItemControls().empty()) height = xpstyle::kSeparatorHeight * 4;
  // Leaves room for both borders and the shadow: on a screen 800 wide with a border of 1 and a
  // shadow of 4 the limit is 794, which makes the whole window 800. The minimum width wins on a
  // very narrow screen.
  width = std::min(width, std::max(kMinimumMenuWidth, screen.width - shadow - 2 * border));
  const int footer = expandButton_ ? TMenuExpandButton::kHeight : 0;
  const int maxHeight = std::max(4 * kScrollArrowHeight, screen.height - shadow);
  int barHeight = height + 2 * border + footer;
  // Too tall: the arrows take a strip at each end of the viewport. With rows 1000 high, a limit of
  // 600, a border of 1 and no button, the viewport runs from 13 to 587, 574 high, and the scroll
  // range is 426; scrolled that far, the last row ends exactly at 587.
  if (barHeight > maxHeight) {
    barHeight = maxHeight;
    viewport_ = {border, border + kScrollArrowHeight, border + width,
                 barHeight - border - footer - kScrollArrowHeight};
    scrollRange_ = height - viewport_.Height();
  } else {
    viewport_ = {border, border, border + width, border + height};
    scrollRange_ = 0;
  }
  // The range may have shrunk since the last layout, for instance to 0 when everything fits again,
  // which brings the menu back to its top.
  scrollPos_ = std::clamp(scrollPos_, 0, scrollRange_);
  SetBounds(0, 0, width + 2 * border, barHeight);
  int y = viewport_.top - scrollPos_;
  for (TCustomActionControl* c : ItemControls()) {
    const gfx::Size s = c->CalcSize();
    c->SetLaidOutSize(s);
    // Every row gets the full menu width, whatever its own measured width, so highlights reach
    // from border to border.
    c->SetBounds(border, y, width, s.height);
    y += s.height;
  }
  if (expandButton_) expandButton_->SetBounds(border, barHeight - border - footer, width, footer);
  // The window follows last, when the bar has its new size.
  window_.MenuResized();
}

void TActionPopupMenu::ScrollBy(int pixels) {
  const int pos = std::clamp(scrollPos_ + pixels, 0, scrollRange_);
  // At either end of the range nothing moves, so no layout or repaint is spent on it.
  if (pos == scrollPos_) return;
  scrollPos_ = pos;
  LayOutControls();
  Invalidate();
}

void TActionPopupMenu::PointerAt(gfx::Point p) {
  int step = 0;
  if (Scrolls() && p.x >= 0 && p.x < Width()) {
    // The upward area includes the top border, so a pointer at the very edge of the screen still
    // scrolls.
    if (p.y >= 0 && p.y < viewport_.top) step = -kScrollArrowHeight;
    if (p.y >= viewport_.bottom && p.y < viewport_.bottom + kScrollArrowHeight)
      step = kScrollArrowHeight;
  }
  // Moving about within one arrow leaves the timer alone; restarting it on each move would keep
  // putting off the next tick.
  if (step == scrollStep_) return;
  // Comes before the new step is stored, because it sets scrollStep_ to 0.
  StopScrolling();
  scrollStep_ = step;
  if (step != 0 && Application)
    scrollTimer_ = Application->Timers().Start(kScrollIntervalMs, [this] { ScrollTick(); });
}

// The timer keeps ticking at the end of the range, where ScrollBy does nothing, until PointerAt
// finds the pointer off the arrow.
void TActionPopupMenu::ScrollTick() {
  ScrollBy(scrollStep_);
}

void TActionPopupMenu::StopScrolling() {
  scrollTimer_.Reset();
  scrollStep_ = 0;
}

void TActionPopupMenu::ClipItem(gfx::Canvas& canvas, const TControl& c) const {
  gfx::Rect shown{0, 0, Width(), window_.RevealedHeight()};
  // The expand button lies below the viewport and would vanish if clipped to it; the animation
  // still limits it.
  if (&c != expandButton_) shown = shown.Intersect(viewport_);
  // From the bar's coordinates to the control's: with 50 pixels revealed, a row whose top is at 40
  // shows its first 10.
  canvas.IntersectClip(shown.Offset(-c.Left(), -c.Top()));
}

gfx::Rect TActionPopupMenu::HeadingGap() const {
  if (level_ != 0 || !TMenuSession::Active()) return {};
  const auto* heading = dynamic_cast<const TMenuButtonControl*>(TMenuSession::Current().Opener());
  if (!heading) return {};
  const gfx::Point at = MapPoint(*heading, *this, {0, 0});
  // The heading's bottom has to touch the menu's top edge exactly; a menu that opened above its
  // heading keeps a closed edge.
  if (at.y + heading->Height() != 0) return {};
  // One pixel is left at each side to join the heading's own edges: a heading at x 0, 60 wide,
  // over a menu 200 wide gives a gap from 1 to 59.
  return {std::max(1, at.x + 1), 0, std::min(Width() - 1, at.x + heading->Width() - 1), 1};
}

bool TActionPopupMenu::ShowAccelerators() const {
  return root_.ShowAccelerators() ||
         (TMenuSession::Active() && TMenuSession::Current().ShowAccelerators());
}

void TActionPopupMenu::Paint(gfx::Canvas& canvas) {
  const TXPColorMap& colors = ColorMap();
  const int w = Width(), h = Height();
  const int revealed = std::min(h, window_.RevealedHeight());
  canvas.FillRect({0, 0, w, revealed}, colors.MenuColor());
  canvas.VLine(0, 0, revealed, colors.FrameColor());
  canvas.VLine(w - 1, 0, revealed, colors.FrameColor());
  // Below the menu-bar heading it drops from, the menu is open to the heading.
  const gfx::Rect gap = HeadingGap();
  // The edge is drawn in two pieces around the gap. An empty gap makes the first piece empty and
  // the second the full width.
  canvas.HLine(0, gap.left, 0, colors.FrameColor());
  canvas.HLine(std::max(gap.left, gap.right), w, 0, colors.FrameColor());
  // While the menu is still opening, the rest shows the windows beneath undarkened, and the bottom
  // edge and the arrows wait.
  if (revealed < h) {
    window_.PaintBeneath(canvas, {0, revealed, w, h}, [](gfx::Point) { return 0; });
    return;
  }
  canvas.HLine(0, w, h - 1, colors.FrameColor());
  if (!Scrolls()) return;
  const gfx::Rect up{1, 1, w - 1, viewport_.top};
  const gfx::Rect down{1, viewport_.bottom, w - 1, viewport_.bottom + kScrollArrowHeight};
  xpstyle::DrawArrowUp(canvas, up,
                       scrollPos_ > 0 ? colors.FontColor() : colors.DisabledFontColor());
  xpstyle::DrawArrowDown(
      canvas, down, scrollPos_ < scrollRange_ ? colors.FontColor() : colors.DisabledFontColor());
}

void TActionPopupMenu::LayoutChanged(const TLayoutChange& change) {
  // A deletion is let through even while quiet, since the menu must not go on showing an item that
  // is going away.
  if (quiet_ && change.kind != TLayoutChange::Deleting) return;
  if (change.kind == TLayoutChange::Deleting && Items()) {
    // The heading whose sub-items this menu shows, or one above it, goes: so does the menu.
    for (auto* h = dynamic_cast<TActionClientItem*>(Items()->Holder()); h; h = h->ParentItem()) {
      // The walk starts at the item holding this list and climbs its parents, so deleting a
      // heading several menus up closes this menu too.
      if (h == change.item) {
        if (TMenuSession::Active()) TMenuSession::Current().CloseFrom(level_);
        return;
      }
    }
  }
  TCustomActionBar::LayoutChanged(change);
}

// TActionMenuWindow

TActionMenuWindow::TActionMenuWindow(TCustomActionBar& root, TActionClients& list, int level)
    : TCustomForm(Application), root_(root) {
  SetBorderStyle(bsNone);
  SetColor(root.ColorMap().MenuColor());
  menu_ = new TActionPopupMenu(*this, root, list, level);
}

// The timer's callback uses this window, so it is stopped first; the session is then told the
// window is gone.
TActionMenuWindow::~TActionMenuWindow() {
  StopAnimation();
  if (TMenuSession::Active()) TMenuSession::Current().WindowGone(this);
}

void TActionMenuWindow::CreateParams(backend::WindowParams& params) {
  TCustomForm::CreateParams(params);
  params.kind = backend::WindowKind::DropdownMenu;
  params.decorated = false;
  params.resizable = false;
  params.topmost = true;
  // An owner is named only if the bar's form already has a handle to give.
  if (TCustomForm* form = root_.ParentForm(); form && form->HandleAllocated())
    params.owner = form->Handle();
}

int TActionMenuWindow::ShadowSize() const {
  return MenuShadowSize(root_);
}

gfx::Rect TActionMenuWindow::MenuRect() const {
  // The bar sits at the window's client origin, so both share a top-left corner and only the sizes
  // differ, by the shadow.
  return gfx::Rect::FromXYWH(Left(), Top(), menu_->Width(), menu_->Height());
}

void TActionMenuWindow::Place(TCustomForm* parent, const backend::PopupPlacement& placement) {
  // Kept for MenuResized, which has to place the window again relative to the same parent.
  placedOver_ = parent;
  PlacePopup(parent, {menu_->Width() + ShadowSize(), menu_->Height() + ShadowSize()}, placement);
}

void TActionMenuWindow::PopupBelow(TCustomForm* parent, gfx::Rect opener) {
  Place(parent, {opener, backend::PopupAlign::Start, backend::PopupAlign::After});
  Show();
  StartAnimation();
}

// Raising the anchor by the border puts the submenu's first row level with the item. With an item
// from 100 to 300 and a shadow of 4, a window opened to the left ends at 104, so the menu itself
// ends at 100.
void TActionMenuWindow::PopupBeside(TCustomForm* parent, gfx::Rect item) {
  // On the left the shadow lies over the item: the menu's own edge meets the item's.
  const gfx::Rect anchor{item.left + ShadowSize(), item.top - xpstyle::kMenuBorder, item.right,
                         item.bottom};
  Place(parent, {anchor, backend::PopupAlign::After, backend::PopupAlign::Start});
  Show();
  StartAnimation();
}

void TActionMenuWindow::MenuResized() {
  if (!menu_) return;  // the menu is still being made
  if (Visible()) {
    // It keeps its top-left corner, moved back onto the screen, over the window it opened from.
    TCustomForm* parent = placedOver_;
    gfx::Point at = BoundsRect().TopLeft();
    // Placements are relative to the parent, while the window's bounds are on the screen.
    if (parent) at = at - parent->BoundsRect().TopLeft();
    // An anchor without width or height, aligned to its start both ways, asks for the corner the
    // window has now.
    Place(parent,
          {{at.x, at.y, at.x, at.y}, backend::PopupAlign::Start, backend::PopupAlign::Start});
  } else {
    // Not shown yet, so only the size matters; PopupBelow or PopupBeside chooses the position.
    SetBounds(Left(), Top(), menu_->Width() + ShadowSize(), menu_->Height() + ShadowSize());
  }
}

void TActionMenuWindow::StartAnimation() {
  const int duration = root_.MenuAnimateDuration();
  // Returning here leaves revealed_ at kFullyRevealed, so a menu without animation shows whole at
  // once.
  if (!Application || !root_.MenuAnimated() || duration <= 0) return;
  revealed_ = 0;
  openedAt_ = Application->Backend().NowMs();
  timer_ = Application->Timers().Start(kAnimationIntervalMs, [this] { Tick(); });
}

void TActionMenuWindow::Tick() {
  const std::uint64_t elapsed = Application->Backend().NowMs() - openedAt_;
  const int duration = root_.MenuAnimateDuration();
  const int height = menu_->Height();
  const int old = revealed_;
  const bool done = elapsed >= static_cast<std::uint64_t>(duration);
  // Progress follows the clock, not the number of ticks, so late ticks do not prolong the opening:
  // a menu 300 high with a duration of 150 has 90 pixels revealed after 45 ms.
  const int now = done ? height : static_cast<int>(height * elapsed / duration);
  // A tick too early to reveal another pixel repaints nothing, but the last one must go on to
  // finish the animation.
  if (now <= old && !done) return;
  revealed_ = now;
  const int shadow = ShadowSize();
  menu_->Invalidate({0, old, menu_->Width(), now});
  if (shadow > 0) InvalidateRect({menu_->Width(), old, Width(), now + shadow});
  if (!done) return;
  StopAnimation();
  // The marker rather than the height: Paint draws the full shadow only on seeing it, and a menu
  // that grows later by expanding is not cut off at its old height.
  revealed_ = kFullyRevealed;
  menu_->Invalidate({0, height - 1, menu_->Width(), height});
  // The bottom strip of the shadow stays undarkened until now, so it has to be painted again.
  if (shadow > 0) InvalidateRect({0, height, Width(), Height()});
}

void TActionMenuWindow::StopAnimation() {
  timer_.Reset();
}

void TActionMenuWindow::PaintBeneath(gfx::Canvas& canvas, gfx::Rect r,
                                     const std::function<int(gfx::Point)>& darkness) const {
  if (!Application) return;
  // The program's windows under this one, nearest first: the menus it was opened from, the
  // window of the bar they come from, then every other shown window.
  std::vector<TCustomForm*> below;
  if (TMenuSession::Active())
    for (int level = Level() - 1; level >= 0; --level)
      if (level < TMenuSession::Current().MenuCount())
        below.push_back(TMenuSession::Current().Menu(level));
  if (TCustomForm* form = root_.ParentForm()) below.push_back(form);
  // Menu windows not already listed are left out: the ones of deeper levels lie above this window,
  // not beneath it.
  for (TCustomForm* f : Application->Forms())
    if (!dynamic_cast<const TActionMenuWindow*>(f) && std::ranges::find(below, f) == below.end())
      below.push_back(f);
  // The canvas clips already; only its clip needs the work.
  const gfx::Rect clip =
      canvas.ClipRect().Offset(-canvas.Origin().x, -canvas.Origin().y).Intersect(r);
  const gfx::Point origin = BoundsRect().TopLeft();
  const gfx::Rect onScreen = clip.Offset(origin);
  // What each window shows there, painted again: no window keeps a copy of its pixels.
  struct Source {
    gfx::Rect part;  // screen coordinates
    gfx::Bitmap pixels;
  };
  std::vector<Source> sources;
  for (TCustomForm* f : below) {
    if (f == this || !f->Visible() || !f->HandleAllocated()) continue;
    const gfx::Rect bounds = f->BoundsRect();
    Source s{onScreen.Intersect(bounds), {}};
    if (s.part.IsEmpty()) continue;
    s.pixels = gfx::Bitmap(s.part.Width(), s.part.Height());
    gfx::Canvas under(s.pixels.View());
    // Shifts the window so that the wanted part lands at the bitmap's origin: for a window at 100
    // and a part starting at 140 the shift is -40, and the area asked for starts at 40 in the
    // window.
    under.Translate(bounds.left - s.part.left, bounds.top - s.part.top);
    f->PaintArea(under, s.part.Offset(-bounds.left, -bounds.top));
    sources.push_back(std::move(s));
  }
  // For places none of the program's windows cover, since what other programs show there is not
  // known.
  const gfx::Color fallback = root_.ColorMap().MenuColor();
  for (int y = clip.top; y < clip.bottom; ++y) {
    for (int x = clip.left; x < clip.right; ++x) {
      const gfx::Point screen = gfx::Point{x, y} + origin;
      gfx::Color c = fallback;
      // The sources keep the order of the list, nearest first, so the first one holding the point
      // is the one seen.
      for (const Source& s : sources) {
        if (!s.part.Contains(screen)) continue;
        c = gfx::FromPixel(s.pixels.At(screen.x - s.part.left, screen.y - s.part.top));
        break;
      }
      const int dark = darkness({x, y});
      canvas.SetPixel(x, y, dark > 0 ? gfx::MixColors(c, gfx::clBlack, dark) : c);
    }
  }
}

void TActionMenuWindow::Paint(gfx::Canvas& canvas) {
  // Reports the first frame once only; later repaints skip it.
  if (!presented_) {
    presented_ = true;
    TMenuExpander::Current().MenuPresented(*menu_);
  }
  const int shadow = ShadowSize();
  if (shadow == 0) return;
  const int mw = menu_->Width(), mh = menu_->Height();
  // revealed_ may be the marker kFullyRevealed, far beyond the menu's height, so it is capped
  // before it is used as a coordinate.
  const int revealed = std::min(mh, revealed_);
  const bool complete = revealed_ == kFullyRevealed;
  auto darkness = [=](gfx::Point p) {
    if (p.x >= mw) {  // the right strip, starting a shadow's width down
      if (p.y < shadow || p.y >= revealed + shadow || (!complete && p.y >= revealed)) return 0;
      // Beside the menu the second distance is negative and the first decides; in the corner the
      // larger one does, which makes the shadow's corner square. For a menu of 200 by 300, the
      // point (201, 303) is at distance 3.
      return ShadowDarkness(std::max(p.x - mw, p.y - mh), shadow);
    }
    if (!complete || p.x < shadow) return 0;  // the bottom strip, once the menu is all there
    return ShadowDarkness(p.y - mh, shadow);
  };
  // This strip takes in the lower right corner and the next one stops at mw, so no pixel is
  // painted twice.
  PaintBeneath(canvas, {mw, 0, Width(), Height()}, darkness);
  PaintBeneath(canvas, {0, mh, mw, Height()}, darkness);
}
