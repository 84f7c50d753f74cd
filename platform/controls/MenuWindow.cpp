#include "platform/controls/MenuWindow.h"

#include <algorithm>

#include "platform/gfx/Font.h"
#include "platform/wm/Application.h"

namespace {

constexpr int kBorder = 3;  // the raised edge and one pixel of menu colour inside it
constexpr int kItemPadding = 5;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 17;  // left of the captions: the check mark
constexpr int kArrowColumn = 17;  // right of the shortcuts: the submenu arrow
constexpr int kShortCutGap = 16;
constexpr int kCheckSize = 7;
// A submenu covers its parent's border, so that its items line up with the parent's.
constexpr int kSubmenuOverlap = 3;

// The desktop's menu font: Tahoma at 8 points.
gfx::Font MenuFont(int dpi) {
  // Eight points at 96 dpi are 8 * 96 / 72 = 10.67 pixels, hence 11; at 192 dpi the height becomes
  // -22.
  gfx::Font font;
  font.name = "Tahoma";
  font.height = MulDiv(-11, dpi, 96);
  font.color = gfx::clMenuText;
  return font;
}

}  // namespace

// The form is given no owner, so its creator has to free it. Without an Application the font is
// sized for 96 dpi.
TMenuWindow::TMenuWindow(TMenuItem* parentItem) : TCustomForm(nullptr), parentItem_(parentItem) {
  SetBorderStyle(bsNone);
  SetColor(gfx::clMenu);
  Font().SetValue(MenuFont(Application ? Application->Backend().Dpi() : 96));
}

void TMenuWindow::CreateParams(backend::WindowParams& params) {
  TCustomForm::CreateParams(params);
  params.kind = backend::WindowKind::PopupMenu;
  params.decorated = false;
  params.resizable = false;
  params.topmost = true;
}

// Layout and PaintItem both take the font from here, so a bold default item is measured as wide as
// it is drawn.
gfx::Font TMenuWindow::ItemFont(const TMenuItem& item) const {
  gfx::Font font = Font().Value();
  font.bold = item.Default();
  return font;
}

// Hidden items get no row, so a row index can differ from the item's index in its parent. With
// 18-pixel items, an item, a separator and an item start at 3, 21 and 30 and end at 48, making the
// window 51 high.
gfx::Size TMenuWindow::Layout() {
  rows_.clear();
  textWidth_ = 0;
  shortCutWidth_ = 0;
  const int itemHeight = gfx::MetricsOf(Font().Value()).height + kItemPadding;
  int y = kBorder;
  for (int i = 0; i < parentItem_->Count(); ++i) {
    TMenuItem* item = parentItem_->Items(i);
    if (!item->Visible()) continue;
    const int height = item->IsLine() ? kSeparatorHeight : itemHeight;
    rows_.push_back({item, y, height});
    y += height;
    if (item->IsLine()) continue;
    const gfx::Font font = ItemFont(*item);
    textWidth_ = std::max(textWidth_, gfx::CaptionWidth(font, item->Caption()));
    shortCutWidth_ =
        std::max(shortCutWidth_, gfx::TextWidth(font, ShortCutToText(item->ShortCut())));
  }
  // The gap is added only when some row has a shortcut, so a menu without them stays narrow.
  const int shortCuts = shortCutWidth_ ? kShortCutGap + shortCutWidth_ : 0;
  return {2 * kBorder + kCheckColumn + textWidth_ + shortCuts + kArrowColumn, y + kBorder};
}

// Layout renumbers the rows, so the selection is carried over by item pointer. That pointer is
// only compared, never followed, so the item may already be gone. The selection is dropped when
// the item has no row or can no longer be selected.
void TMenuWindow::Rebuild() {
  TMenuItem* selected = selected_ >= 0 ? rows_[selected_].item : nullptr;
  const gfx::Size size = Layout();
  selected_ = -1;
  for (int i = 0; i < ItemCount(); ++i)
    if (rows_[i].item == selected && Selectable(i)) selected_ = i;
  SetBounds(Left(), Top(), size.width, size.height);
  Invalidate();
}

gfx::Rect TMenuWindow::ClientItemRect(int i) const {
  return {kBorder, rows_[i].top, Width() - kBorder, rows_[i].top + rows_[i].height};
}

gfx::Rect TMenuWindow::ItemRect(int i) const {
  return ClientItemRect(i).Offset(Left(), Top());
}

int TMenuWindow::ItemAt(gfx::Point p) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (ClientItemRect(i).Contains(p)) return i;
  return -1;
}

// Accepts any index, -1 included, because the range is checked before the row is read. HasSubmenu
// has no such check and needs a real row.
bool TMenuWindow::Selectable(int i) const {
  return i >= 0 && i < ItemCount() && !rows_[i].item->IsLine() && rows_[i].item->Enabled();
}

bool TMenuWindow::HasSubmenu(int i) const {
  return rows_[i].item->HasVisibleItems();
}

// Repaints just the row losing the highlight and the one gaining it. The index is stored
// unchecked, so pass -1 or a valid row.
void TMenuWindow::SetSelected(int i) {
  if (i == selected_) return;
  if (selected_ >= 0) Invalidate(ClientItemRect(selected_));
  selected_ = i;
  if (selected_ >= 0) Invalidate(ClientItemRect(selected_));
}

void TMenuWindow::SetShowAccelerators(bool v) {
  if (v == showAccelerators_) return;
  showAccelerators_ = v;
  Invalidate();
}

void TMenuWindow::PopupAt(const TCustomForm* parent, gfx::Point at, TPopupAlignment alignment) {
  const backend::PopupAlign horizontal = alignment == paLeft    ? backend::PopupAlign::After
                                         : alignment == paRight ? backend::PopupAlign::Before
                                                                : backend::PopupAlign::Center;
  PlacePopup(parent, Layout(), {{at.x, at.y, at.x, at.y}, horizontal, backend::PopupAlign::After});
  Show();
}

void TMenuWindow::PopupBeside(const TMenuWindow& parent, int i) {
  // Its first item level with the parent's item, its border over the parent's.
  const gfx::Rect item = parent.ClientItemRect(i);
  const gfx::Rect anchor{kSubmenuOverlap, item.top - kBorder, parent.Width() - kSubmenuOverlap,
                         item.bottom};
  PlacePopup(&parent, Layout(), {anchor, backend::PopupAlign::After, backend::PopupAlign::Start});
  Show();
}

void TMenuWindow::Paint(gfx::Canvas& canvas) {
  const gfx::Rect r{0, 0, Width(), Height()};
  canvas.FillRect(r, gfx::clMenu);
  canvas.DrawEdge(r, gfx::Edge::Raised);
  for (int i = 0; i < ItemCount(); ++i) PaintItem(canvas, i);
}

void TMenuWindow::PaintItem(gfx::Canvas& canvas, int i) {
  const TMenuItem& item = *rows_[i].item;
  const gfx::Rect r = ClientItemRect(i);
  if (item.IsLine()) {
    // In a 9-pixel row the dark line falls at offset 3 and the light one at 4, which together look
    // like a groove.
    const int y = r.top + r.Height() / 2 - 1;
    canvas.HLine(r.left + 1, r.right - 1, y, gfx::clBtnShadow);
    canvas.HLine(r.left + 1, r.right - 1, y + 1, gfx::clBtnHighlight);
    return;
  }
  const bool highlighted = i == selected_;
  if (highlighted) canvas.FillRect(r, gfx::clHighlight);
  const gfx::Font font = ItemFont(item);
  const int textTop = r.top + (r.Height() - gfx::MetricsOf(font).height) / 2;
  const std::string shortCut = ShortCutToText(item.ShortCut());
  const bool submenu = HasSubmenu(i);
  // Draws everything in the row in colour c, shifted by d both ways, so that a disabled item can
  // be drawn twice.
  auto draw = [&](int d, gfx::Color c) {
    if (item.Checked()) {
      const int x = r.left + (kCheckColumn - kCheckSize) / 2 + d;
      const int y = r.top + (r.Height() - kCheckSize) / 2 + d;
      // A tick three pixels thick: down two, then up four.
      for (int k = 0; k < 3; ++k) {
        canvas.Line({x, y + 2 + k}, {x + 2, y + 4 + k}, c);
        canvas.Line({x + 2, y + 4 + k}, {x + 6, y + k}, c);
      }
    }
    canvas.DrawCaption(font, {r.left + kCheckColumn + d, textTop + d}, item.Caption(), c,
                       showAccelerators_);
    if (!shortCut.empty()) {
      // Subtracting the text's own width makes all shortcuts end at the arrow column.
      const int x = r.right - kArrowColumn - gfx::TextWidth(font, shortCut);
      canvas.DrawText(font, {x + d, textTop + d}, shortCut, c);
    }
    if (submenu) {
      // A solid triangle pointing right, seven pixels high.
      const int x = r.right - kArrowColumn + (kArrowColumn - 4) / 2 + d;
      const int y = r.top + r.Height() / 2 + d;
      // The columns shrink from left to right: 7, 5, 3 and 1 pixels.
      for (int k = 0; k < 4; ++k) canvas.VLine(x + k, y - 3 + k, y + 4 - k, c);
    }
  };
  if (item.Enabled()) {
    draw(0, highlighted ? gfx::clHighlightText : gfx::clMenuText);
  } else {
    // Etched: a light copy one pixel down and right under the grey text.
    draw(1, gfx::clBtnHighlight);
    // The grey goes on last, so the light copy shows only where it sticks out.
    draw(0, gfx::clGrayText);
  }
}

void TMenuWindow::CaptureLost() {
  if (OnCaptureLost) OnCaptureLost();
}
