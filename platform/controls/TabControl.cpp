/*
 * Keeps a list of pages, shows the active one and draws a row of tabs to switch between them. A
 * page joins or leaves through its SetParent, which calls InsertPage or RemovePage on the control,
 * and a dying page removes itself. The mouse and keys go through SelectPage, which calls OnChange;
 * program code uses SetActivePage, which does not. TabRect serves both drawing and hit testing,
 * and DisplayRect gives the pages their bounds, so both follow the font's height.
 */
#include "platform/controls/TabControl.h"

#include <algorithm>

#include "platform/backend/VirtualKeys.h"
#include "platform/controls/ControlDrawing.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/CustomForm.h"

COMANDOS_REGISTER_COMPONENT(TTabSheet, TWinControl, [](PropertyTable<TTabSheet>& p) {
  // Whether a page shows follows from which one is active.
  p.Boolean("Visible", true, &TTabSheet::Visible, &TTabSheet::SetVisible)
      .StoredIf([](const TTabSheet&) { return false; });
})

COMANDOS_REGISTER_COMPONENT(TPageControl, TWinControl, [](PropertyTable<TPageControl>& p) {
  p.Reference("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  p.Boolean("TabStop", true, &TPageControl::TabStop, &TPageControl::SetTabStop);
  p.Event(
      "OnChange", [](const TPageControl& c) { return c.OnChange; },
      [](TPageControl& c, TNotifyEvent e) { c.OnChange = std::move(e); });
})

namespace {

constexpr int kTabPadding = 6;  // blank on each side of a tab's caption
constexpr int kTabsLeft = 2;    // where the first tab starts
constexpr int kRaise = 2;       // how far the selected tab stands out, upwards and sideways
constexpr int kPageInset = 4;   // between the frame's outer edge and the pages

}  // namespace

// Pages.

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  // Hidden until SetActivePage shows it.
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  // Takes the pointer to this page out of pages_ and activePage_ before it dangles.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* v) {
  SetParent(v);
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Leaves the old control before the parent changes and joins the new one after. Setting the same
// parent again does neither, so a page is not listed twice; a parent that is no TPageControl
// leaves it without tabs.
void TTabSheet::SetParent(TWinControl* parent) {
  if (pageControl_ && parent != pageControl_) {
    pageControl_->RemovePage(this);
    pageControl_ = nullptr;
  }
  TWinControl::SetParent(parent);
  auto* pageControl = dynamic_cast<TPageControl*>(parent);
  if (pageControl && pageControl != pageControl_) {
    // Must be set before InsertPage: a first page is activated there, and SetActivePage ignores a
    // page whose PageControl() is not this control.
    pageControl_ = pageControl;
    pageControl->InsertPage(this);
  }
}

void TTabSheet::TextChanged() {
  // The caption is drawn on the control, and its width shifts the tabs after it.
  if (pageControl_) pageControl_->Invalidate();
}

// The page control.

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
  // The pages leave this control as they die, while it is still whole.
  DestroyControls();
}

int TPageControl::TabHeight() const {
  return gfx::MetricsOf(Font().Value()).height + 6;
}

// With a text height of 13 the tabs are 19 high, so a 289 by 193 control gives its pages 4, 25 to
// 285, 189. A control smaller than the insets gives an empty rectangle, not an inverted one.
gfx::Rect TPageControl::DisplayRect() const {
  const int top = kRaise + TabHeight();
  gfx::Rect r{kPageInset, top + kPageInset, Width() - kPageInset, Height() - kPageInset};
  r.right = std::max(r.left, r.right);
  r.bottom = std::max(r.top, r.bottom);
  return r;
}

// The index must be valid. Captions 30 and 40 wide give tabs from 2 to 44 and 44 to 96; when
// selected, the second widens to 42 to 98 and starts at the top edge.
gfx::Rect TPageControl::TabRect(int i) const {
  const gfx::Font& font = Font().Value();
  int left = kTabsLeft;
  for (int j = 0; j < i; ++j)
    left += gfx::CaptionWidth(font, pages_[j]->Caption()) + 2 * kTabPadding;
  const int width = gfx::CaptionWidth(font, pages_[i]->Caption()) + 2 * kTabPadding;
  gfx::Rect r{left, kRaise, left + width, kRaise + TabHeight()};
  // The selected tab covers the frame's top line, so that it joins its page.
  if (pages_[i] == activePage_) r = {r.left - kRaise, 0, r.right + kRaise, r.bottom + 2};
  return r;
}

int TPageControl::TabAtPos(gfx::Point p) const {
  // The selected tab lies over its neighbours.
  const int active = ActivePageIndex();
  if (active >= 0 && TabRect(active).Contains(p)) return active;
  for (int i = 0; i < PageCount(); ++i)
    if (TabRect(i).Contains(p)) return i;
  return -1;
}

int TPageControl::ActivePageIndex() const {
  const auto it = std::find(pages_.begin(), pages_.end(), activePage_);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

// An index out of range leaves no page active.
void TPageControl::SetActivePageIndex(int i) {
  SetActivePage(i >= 0 && i < PageCount() ? pages_[i] : nullptr);
}

// Null is allowed and shows no page; a page of another control is ignored.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->PageControl() != this) return;
  if (page == activePage_) return;
  TTabSheet* old = activePage_;
  // Focus on the page that goes away comes to the tab row rather than to nothing.
  const TCustomForm* form = ParentForm();
  if (old && form && form->ActiveControl() && old->ContainsControl(form->ActiveControl()) &&
      CanFocus())
    SetFocus();
  activePage_ = page;
  if (page) {
    // The new page is placed and shown before the old one is hidden, so there is no moment with
    // neither visible.
    page->SetBoundsRect(DisplayRect());
    page->SetVisible(true);
  }
  if (old) old->SetVisible(false);
  Invalidate();
}

TTabSheet* TPageControl::FindNextPage(bool goForward) const {
  if (pages_.empty()) return nullptr;
  const int n = PageCount();
  const int i = ActivePageIndex();
  if (i < 0) return pages_[goForward ? 0 : n - 1];
  // Wraps at both ends: from page 0 of 3, going back gives (0 + 2) % 3 = 2.
  return pages_[(i + (goForward ? 1 : n - 1)) % n];
}

void TPageControl::SelectPage(TTabSheet* page) {
  if (!page || page == activePage_) return;
  SetActivePage(page);
  // Called after the switch, so a handler finds the new page active.
  OnChange(this);
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->SetBoundsRect(DisplayRect());
  page->SetVisible(false);
  if (!activePage_) SetActivePage(page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  const int i = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  if (page == activePage_) {
    // Cleared first, so that SetActivePage does not touch the page that is leaving. The page that
    // moves into its place becomes active, or the new last one: of A, B, C, removing B activates
    // C, and removing C activates B. During destruction no successor is chosen.
    activePage_ = nullptr;
    if (!IsDestroying() && !pages_.empty()) SetActivePage(pages_[std::min(i, PageCount() - 1)]);
  }
  Invalidate();
}

// Derives bounds and visibility afresh from activePage_; it runs after a resize, a font change
// (the tab height moves the page area) and loading.
void TPageControl::PlacePages() {
  for (TTabSheet* page : pages_) {
    page->SetBoundsRect(DisplayRect());
    page->SetVisible(page == activePage_);
  }
}

void TPageControl::Resize() {
  TWinControl::Resize();
  PlacePages();
}

void TPageControl::FontChanged() {
  TWinControl::FontChanged();
  PlacePages();
}

void TPageControl::Loaded() {
  TWinControl::Loaded();
  PlacePages();
}

// Drawing.

void TPageControl::Paint(gfx::Canvas& canvas) {
  canvas.FillRect(ClientRect(), Color());
  const int bodyTop = kRaise + TabHeight();
  canvas.DrawEdge({0, bodyTop, Width(), Height()}, gfx::Edge::Raised);

  const gfx::Font& font = Font().Value();
  const int textHeight = gfx::MetricsOf(font).height;
  const bool enabled = EnabledInTree();
  auto drawTab = [&](int i) {
    const gfx::Rect r = TabRect(i);
    const bool selected = pages_[i] == activePage_;
    // The fill reaches two pixels below bodyTop, wiping the frame's line under the selected tab.
    if (selected) canvas.FillRect({r.left, r.top, r.right, r.bottom}, Color());
    // Left and top in the light colour with a cut corner; right in the two shadows.
    canvas.VLine(r.left, r.top + 2, r.bottom, gfx::clBtnHighlight);
    canvas.SetPixel(r.left + 1, r.top + 1, gfx::clBtnHighlight);
    canvas.HLine(r.left + 2, r.right - 2, r.top, gfx::clBtnHighlight);
    canvas.VLine(r.right - 2, r.top + 1, r.bottom, gfx::clBtnShadow);
    canvas.VLine(r.right - 1, r.top + 2, r.bottom, gfx::cl3DDkShadow);
    canvas.SetPixel(r.right - 2, r.top + 1, gfx::cl3DDkShadow);
    const std::string& caption = pages_[i]->Caption();
    const int width = gfx::CaptionWidth(font, caption);
    // Centred between the tab's own top and the body: with text 13 high in tabs of 19, captions
    // start at y 5, and at 4 on the selected tab, which looks raised.
    const gfx::Point at{r.left + (r.Width() - width) / 2,
                        r.top + (kRaise + TabHeight() - r.top - textHeight) / 2};
    DrawControlCaption(*this, canvas, font, at, caption, Font().Color(), enabled);
    if (selected && Focused())
      canvas.DrawFocusRect(gfx::Rect::FromXYWH(at.x - 2, at.y - 1, width + 4, textHeight + 2));
  };
  // The active tab comes last because it overlaps its neighbours by kRaise on each side.
  const int active = ActivePageIndex();
  for (int i = 0; i < PageCount(); ++i)
    if (i != active) drawTab(i);
  if (active >= 0) drawTab(active);
}

// Input.

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  const int i = TabAtPos({x, y});
  if (i < 0) return;
  // Focus moves to the tab row first, then the page changes.
  if (CanFocus()) SetFocus();
  SelectPage(pages_[i]);
}

// The arrows stop at the first and last page instead of wrapping, but the key is still taken
// there. Other keys, and those with Ctrl or Alt, pass on unchanged.
void TPageControl::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (shift & (ssCtrl | ssAlt)) return;
  const int i = ActivePageIndex();
  switch (key) {
    case vk::kLeft:
    case vk::kUp:
      if (i > 0) SelectPage(pages_[i - 1]);
      break;
    case vk::kRight:
    case vk::kDown:
      if (i + 1 < PageCount()) SelectPage(pages_[i + 1]);
      break;
    default:
      return;
  }
  key = 0;
}

bool TPageControl::DialogKey(std::uint16_t key, TShiftState shift) {
  const TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
  if (key == vk::kTab && (mods == ssCtrl || mods == (ssCtrl | ssShift))) {
    const TCustomForm* form = ParentForm();
    const TWinControl* focused = form ? form->ActiveControl() : nullptr;
    // Ctrl+Tab, backwards with Shift, works only while the focus is on this control or inside it.
    if (focused && ContainsControl(focused) && PageCount() > 0) {
      SelectPage(FindNextPage(!(mods & ssShift)));
      return true;
    }
  }
  return TWinControl::DialogKey(key, shift);
}

bool TPageControl::DialogChar(char32_t ch, TShiftState shift) {
  for (TTabSheet* page : pages_) {
    // The first page with a matching accelerator wins. If it is already active, the focus still
    // moves to the tabs, but OnChange stays silent.
    if (ch != 0 && gfx::AcceleratorOf(page->Caption()) == ch && CanFocus()) {
      SetFocus();
      SelectPage(page);
      return true;
    }
  }
  return TWinControl::DialogChar(ch, shift);
}
