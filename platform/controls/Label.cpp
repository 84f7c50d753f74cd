/*
 * Measures and draws caption text over one or more rows. Lines() is the shared step: it strips the
 * accelerator mark, splits the text and records which row holds the mark, and both AdjustBounds
 * and Paint work from its result. Changes to the text, font, wrapping or scale go through
 * AdjustBounds, which does nothing while the label loads; alignment and layout only repaint.
 * DialogChar passes a matching accelerator on to FocusControl.
 */
#include "platform/controls/Label.h"

#include <algorithm>
#include <climits>

#include "platform/controls/ControlDrawing.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"
#include "platform/wm/WinControl.h"

COMANDOS_REGISTER_COMPONENT(TCustomLabel, TControl, [](PropertyTable<TCustomLabel>& p) {
  p.Enum<TAlignment>("Alignment", taLeftJustify, {"taLeftJustify", "taRightJustify", "taCenter"},
                     &TCustomLabel::Alignment, &TCustomLabel::SetAlignment);
  p.Boolean("AutoSize", true, &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize);
  p.Enum<TTextLayout>("Layout", tlTop, {"tlTop", "tlCenter", "tlBottom"}, &TCustomLabel::Layout,
                      &TCustomLabel::SetLayout);
  p.Boolean("ShowAccelChar", true, &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar);
  p.Boolean("Transparent", false, &TCustomLabel::Transparent, &TCustomLabel::SetTransparent);
  p.Boolean("WordWrap", false, &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap);
})

COMANDOS_REGISTER_COMPONENT(TLabel, TCustomLabel, [](PropertyTable<TLabel>& p) {
  p.Reference("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
})

TCustomLabel::TCustomLabel(TComponent* owner) : TControl(owner) {
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  // Switching it off keeps the current size, because AdjustBounds then returns at once.
  AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* c) {
  focusControl_ = c;
}

void TCustomLabel::SetLayout(TTextLayout v) {
  if (v == layout_) return;
  layout_ = v;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (v == showAccelChar_) return;
  showAccelChar_ = v;
  // The width can change too: with the property off, a "&" is measured and drawn as ordinary text.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::ChangeScale(int m, int d) {
  TControl::ChangeScale(m, d);
  AdjustBounds();  // the text's size, not a multiple of the size it had
}

std::vector<TCustomLabel::Line> TCustomLabel::Lines() const {
  std::string text = Caption();
  std::size_t accelerator = std::string::npos;
  if (showAccelChar_) {
    gfx::ParsedCaption parsed = gfx::ParseCaption(text);
    text = std::move(parsed.text);
    accelerator = parsed.accelerator;
  }
  std::vector<Line> lines;
  std::size_t from = 0;
  for (std::string& row : gfx::WrapText(Font().Value(), text, wordWrap_ ? Width() : INT_MAX)) {
    // Rows are pieces of the text in order; finding each tells which one holds the accelerator.
    const std::size_t at = text.find(row, from);
    // The search has to come before this move, which leaves row without its text.
    Line line{std::move(row), std::string::npos};
    if (at != std::string::npos) {
      // For "Save &as" the text is "Save as" with the accelerator at 5. If it wraps into "Save"
      // and "as", the second row is found at 5 and its own offset becomes 0. An accelerator of
      // npos fails the upper bound and matches no row.
      if (accelerator >= at && accelerator < at + line.text.size())
        line.accelerator = accelerator - at;
      // Searching on from the end of this row keeps a repeated word from being matched to its
      // earlier occurrence.
      from = at + line.text.size();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void TCustomLabel::AdjustBounds() {
  // While loading, the caption, font and width may still be incomplete; Loaded() measures once
  // they are set.
  if (!autoSize_ || IsLoading()) return;
  const std::vector<Line> lines = Lines();
  int width = 0;
  for (const Line& line : lines) width = std::max(width, gfx::TextWidth(Font().Value(), line.text));
  // Wrapped rows were broken to the present width, so that width stays and only the height follows
  // the text.
  if (wordWrap_) width = Width();
  const int height =
      std::max<int>(1, static_cast<int>(lines.size())) * gfx::MetricsOf(Font().Value()).height;
  // A right-aligned label grows to the left, so its right edge stays where it was designed.
  const int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
  // Right-aligned at left 100 and width 65, a text 40 wide moves left to 125, and the right edge
  // stays at 165.
  SetBounds(left, Top(), width, height);
}

void TCustomLabel::Paint(gfx::Canvas& canvas) {
  if (!transparent_) canvas.FillRect(ClientRect(), Color());
  const gfx::Font& font = Font().Value();
  const int lineHeight = gfx::MetricsOf(font).height;
  const std::vector<Line> lines = Lines();
  const int textHeight = static_cast<int>(lines.size()) * lineHeight;
  int y = layout_ == tlTop      ? 0
          : layout_ == tlCenter ? (Height() - textHeight) / 2
                                : Height() - textHeight;
  const bool underline = ShowsAccelerators(*this);
  for (const Line& line : lines) {
    const int width = gfx::TextWidth(font, line.text);
    const int x = alignment_ == taLeftJustify    ? 0
                  : alignment_ == taRightJustify ? Width() - width
                                                 : (Width() - width) / 2;
    // Back into caption form, so that the accelerator is drawn as captions draw it.
    std::string caption;
    // Literal ampersands are doubled so that they are not taken for the mark: the text "R&D" with
    // its accelerator at 2 becomes "R&&&D".
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      if (i == line.accelerator) caption += '&';
      if (line.text[i] == '&') caption += '&';
      caption += line.text[i];
    }
    if (Enabled()) {
      canvas.DrawCaption(font, {x, y}, caption, Font().Color(), underline);
    } else {
      // The classic engraved look of disabled text.
      canvas.DrawCaption(font, {x + 1, y + 1}, caption, gfx::clBtnHighlight, underline);
      // Drawn second, so that the shadow colour covers the highlight where the two overlap.
      canvas.DrawCaption(font, {x, y}, caption, gfx::clBtnShadow, underline);
    }
    y += lineHeight;
  }
}

bool TCustomLabel::DialogChar(char32_t ch, TShiftState shift) {
  // A ch of 0 stands for no character and must not match a caption without an accelerator.
  if (!showAccelChar_ || !Enabled() || ch == 0 || gfx::AcceleratorOf(Caption()) != ch) return false;
  return FocusTarget();
}

bool TCustomLabel::FocusTarget() {
  // Returning false leaves the accelerator unhandled, so it is not used up by a label whose target
  // cannot take the focus.
  if (!focusControl_ || !focusControl_->CanFocus()) return false;
  focusControl_->SetFocus();
  return true;
}

void TCustomLabel::Loaded() {
  TControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::TextChanged() {
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::FontChanged() {
  AdjustBounds();
  Invalidate();
}
