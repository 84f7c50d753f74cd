#pragma once

#include <string>
#include <vector>

#include "platform/core/ComponentRef.h"
#include "platform/wm/Control.h"

class TWinControl;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Static text that takes no focus. Its caption's "&" letter is an accelerator that focuses
// FocusControl; a click on the label does nothing.
class TCustomLabel : public TControl {
  COMANDOS_CLASS(TCustomLabel, TControl)
 public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  // The label's size follows its caption (its width too unless WordWrap).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* c);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);

  void Paint(gfx::Canvas& canvas) override;
  bool DialogChar(char32_t ch, TShiftState shift) override;
  void Loaded() override;
  // A label named by its caption without "&".
  void GetAccessibleInfo(TAccessibleInfo& info) const override;

 protected:
  void TextChanged() override;
  void FontChanged() override;
  void ChangeScale(int m, int d) override;

 private:
  struct Line {
    std::string text;
    std::size_t accelerator;  // byte offset in text, npos when the line has none
  };
  // The caption as shown, one entry a line: broken at line breaks, and wrapped to the width
  // with WordWrap.
  std::vector<Line> Lines() const;
  void AdjustBounds();
  bool FocusTarget();

  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TComponentRef<TWinControl> focusControl_{*this};
  TTextLayout layout_ = tlTop;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  bool wordWrap_ = false;
};

class TLabel : public TCustomLabel {
  COMANDOS_CLASS(TLabel, TCustomLabel)
 public:
  using TCustomLabel::TCustomLabel;
};
