/*
 * Gives a bar's controls their shared behaviour: whether an item can be used, where a press goes,
 * and how the glyph and the customizing frame are drawn. Refresh turns the answer of Available
 * into the control's enabled state, which DrawGlyph reads instead of asking the command again.
 * Customize mode, read from the bar, changes the answers about availability and sub-items and
 * holds back idle updates.
 */
#include "layout/ActionControl.h"

#include "commands/Action.h"
#include "commands/ImageList.h"
#include "layout/CustomActionBar.h"
#include "layout/XPStyle.h"

TCustomActionControl::TCustomActionControl(TCustomActionBar& bar, TActionClientItem& item)
    : TControl(&bar), bar_(bar), item_(item) {
  SetParent(&bar);
  // During construction the virtual Available called inside resolves to this class's version, so a
  // derived override first counts at the next Refresh.
  TCustomActionControl::Refresh();
}

void TCustomActionControl::Refresh() {
  // A change of availability repaints the control; the command's check may have changed too.
  const bool enabled = Enabled();
  SetEnabled(Available());
  if (Enabled() == enabled) Invalidate();
}

const std::string& TCustomActionControl::Hint() const {
  // Static, because the caller gets a reference that must outlive the call.
  static const std::string kNone;
  return Action() ? Action()->Hint() : kNone;
}

void TCustomActionControl::SetSelected(bool v) {
  if (v == selected_) return;
  selected_ = v;
  Invalidate();
}

bool TCustomActionControl::Available() const {
  if (bar_.CustomizeMode()) return true;
  // A command decides alone: with a disabled one the item is unavailable even if it has visible
  // sub-items.
  if (Action()) return Action()->Enabled();
  return HasSubItems();
}

bool TCustomActionControl::HasSubItems() const {
  const TActionClients* sub = item_.ExistingItems();
  if (!sub) return false;
  // Hidden sub-items count while customizing: an item with three hidden ones has sub-items here,
  // but none by the loop below.
  if (bar_.CustomizeMode()) return sub->Count() > 0;
  for (TCollectionItem* i : sub->ItemList())
    if (static_cast<TActionClientItem*>(i)->Visible()) return true;
  return false;
}

bool TCustomActionControl::HasGlyph() const {
  const TImageList* images = bar_.Images();
  const int index = item_.ImageIndex();
  return item_.ShowGlyph() && images && index >= 0 && index < images->Count();
}

void TCustomActionControl::InitiateAction() {
  if (Action() && !bar_.CustomizeMode()) Action()->IdleUpdate();
}

void TCustomActionControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The bar decides (customize mode, an open menu); nothing here runs after it.
  const gfx::Point p = gfx::Point{x, y} + BoundsRect().TopLeft();
  // The bar expects its own coordinates: a press at (3, 4) in a control placed at (50, 2) arrives
  // as (53, 6).
  bar_.MouseDown(button, shift, p.x, p.y);
}

void TCustomActionControl::DrawGlyph(gfx::Canvas& canvas, gfx::Point p, bool raised) const {
  const TImageList* images = bar_.Images();
  if (!images) return;
  const gfx::Size size = bar_.GlyphSize();
  const gfx::Rect r = gfx::Rect::FromXYWH(p.x, p.y, size.width, size.height);
  // Disabled is tested first, so a raised glyph is drawn only for an enabled control.
  if (!Enabled())
    images->Draw(canvas, r, item_.ImageIndex(), false);
  else if (raised)
    images->DrawRaised(canvas, r, item_.ImageIndex(), xpstyle::RaisedGlyphShadow(bar_.ColorMap()));
  else
    images->Draw(canvas, r, item_.ImageIndex(), true);
}

void TCustomActionControl::DrawCustomizeFrame(gfx::Canvas& canvas) const {
  if (!bar_.CustomizeMode() || bar_.SelectedItem() != &item_) return;
  const gfx::Rect r{0, 0, Width(), Height()};
  canvas.FrameRect(r, bar_.ColorMap().FontColor());
  // A second frame one pixel further in makes the line two pixels thick.
  canvas.FrameRect(r.Inflate(-1, -1), bar_.ColorMap().FontColor());
}
