/*
 * Builds and runs a modal box with an icon, wrapped text and a row of buttons, and returns the
 * answer. The form's constructor creates the buttons and then lays everything out once, sizing the
 * window to its content; painting only reads the positions stored there. Every way of answering
 * ends in a button's Click, which sets the form's ModalResult and so ends ShowModal. MessageDlg
 * picks a caption by type and hands over to MessageBox.
 */
#include "platform/wm/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/backend/VirtualKeys.h"
#include "platform/core/Exception.h"
#include "platform/gfx/Font.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
constexpr int kButtonsTopGap = 16;

// A push button of the box: Space, a click or its accelerator answers with its result.
class TBoxButton : public TWinControl {
 public:
  TBoxButton(TWinControl* parent, const std::string& caption, TModalResult result)
      : TWinControl(nullptr), result_(result) {
    SetCaption(caption);
    SetTabStop(true);
    SetParent(parent);
  }

  void Click() {
    // Setting the result is all it takes: ShowModal runs messages until ModalResult is set, then
    // hides the box.
    if (TCustomForm* form = ParentForm()) form->SetModalResult(result_);
  }

  void GetAccessibleInfo(TAccessibleInfo& info) const override {
    TWinControl::GetAccessibleInfo(info);
    info.role = TAccessibleRole::PushButton;
    info.name = gfx::StripAccelerator(Caption());
    info.action = "click";
  }
  bool DoAccessibleAction() override {
    Click();
    return true;
  }

  void Paint(gfx::Canvas& canvas) override {
    gfx::Rect r{0, 0, Width(), Height()};
    canvas.FillRect(r, gfx::clBtnFace);
    if (Focused()) {
      canvas.FrameRect(r, gfx::clWindowFrame);
      // The focus frame takes the outermost pixel, so the edge and the focus rectangle are drawn
      // inside it.
      r = r.Inflate(-1, -1);
    }
    // The button looks down only while the pointer is over it during a press; dragging off raises
    // it again, and the caption moves by one pixel with it.
    const bool down = pressed_ && inside_;
    canvas.DrawEdge(r, down ? gfx::Edge::Sunken : gfx::Edge::Raised);
    const gfx::Font& font = Font().Value();
    const int offset = down ? 1 : 0;
    const gfx::Point at{(Width() - gfx::CaptionWidth(font, Caption())) / 2 + offset,
                        (Height() - gfx::MetricsOf(font).height) / 2 + offset};
    canvas.DrawCaption(font, at, Caption(), gfx::clBtnText, true);
    if (Focused()) canvas.DrawFocusRect(r.Inflate(-3, -3));
  }

  void MouseDown(TMouseButton button, TShiftState, int x, int y) override {
    if (button != TMouseButton::mbLeft) return;
    // The focus moves at the press, not at the click: after a press that is dragged off and
    // released, Return still answers with this button.
    if (CanFocus()) SetFocus();
    pressed_ = true;
    inside_ = gfx::Rect{0, 0, Width(), Height()}.Contains({x, y});
    Invalidate();
  }
  void MouseMove(TShiftState, int x, int y) override {
    if (!pressed_) return;
    const bool inside = gfx::Rect{0, 0, Width(), Height()}.Contains({x, y});
    // Repaints only when the pointer crosses the button's border, not at every move.
    if (inside != inside_) {
      inside_ = inside;
      Invalidate();
    }
  }
  void MouseUp(TMouseButton button, TShiftState, int x, int y) override {
    if (button != TMouseButton::mbLeft || !pressed_) return;
    pressed_ = false;
    Invalidate();
    // The release point decides, so letting go outside the button gives no answer.
    if (gfx::Rect{0, 0, Width(), Height()}.Contains({x, y})) Click();
  }
  void CaptureLost() override {
    // With the capture gone no release may follow; clearing pressed_ keeps the button from staying
    // down and a later release from counting as a click.
    pressed_ = false;
    Invalidate();
  }
  void KeyDown(std::uint16_t& key, TShiftState shift) override {
    if (key == vk::kSpace && !(shift & (ssCtrl | ssAlt))) {
      // Cleared through the reference so that the key counts as used. Space answers at the press,
      // without waiting for the release.
      key = 0;
      Click();
    }
  }
  bool DialogChar(char32_t ch, TShiftState) override {
    // Zero is refused first, so that it cannot match a caption such as "OK" that has no
    // accelerator, whatever AcceleratorOf returns for one.
    if (ch == 0 || gfx::AcceleratorOf(Caption()) != ch) return false;
    Click();
    return true;
  }

 private:
  TModalResult result_;
  bool pressed_ = false;
  bool inside_ = false;
};

// The box: an icon, the text, the buttons. Return answers with the focused button, Escape with
// the cancel button.
class TMessageForm : public TCustomForm {
 public:
  TMessageForm(const std::string& text, const std::string& caption, TMsgDlgType type,
               TMsgDlgButtons buttons)
      : TCustomForm(nullptr), type_(type) {
    SetCaption(caption);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    struct Choice {
      TMsgDlgButtons bit;
      const char* caption;
      TModalResult result;
    };
    static constexpr Choice kChoices[] = {{mbYes, "&Yes", mrYes},
                                          {mbNo, "&No", mrNo},
                                          {mbOK, "OK", mrOk},
                                          {mbCancel, "Cancel", mrCancel}};
    // At least one known button is needed, as DialogKey takes buttons_.front(); a set with none of
    // the four becomes a lone OK.
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel)) == 0) buttons = mbOK;
    // Buttons are created, and later placed from left to right, in the order of kChoices, whatever
    // the type. ButtonIndex counts in the same order, so the two lists must change together.
    for (const Choice& c : kChoices)
      if (buttons & c.bit) buttons_.push_back(new TBoxButton(this, c.caption, c.result));
    // Escape means Cancel, else No, else OK: the answer that changes nothing.
    for (TMsgDlgButtons bit : {mbCancel, mbNo, mbOK})
      if (!cancel_ && (buttons & bit)) cancel_ = buttons_[ButtonIndex(buttons, bit)];
    Layout(text);
  }

  TBoxButton* CancelButton() const { return cancel_; }

  // An alert described by its text, which is also read as a label inside it.
  void GetAccessibleInfo(TAccessibleInfo& info) const override {
    TCustomForm::GetAccessibleInfo(info);
    info.role = TAccessibleRole::Alert;
    info.description = text_;
  }
  int AccessibleItemCount() const override { return 1; }
  void GetAccessibleItemInfo(int item, TAccessibleInfo& info) const override {
    // TControl's version is named on purpose: this class's own override would give the label the
    // alert's role and description.
    TControl::GetAccessibleInfo(info);
    info.role = TAccessibleRole::Label;
    info.name = text_;
  }
  gfx::Rect AccessibleItemRect(int item) const override { return textRect_; }

  bool DialogKey(std::uint16_t key, TShiftState shift) override {
    if (!(shift & (ssCtrl | ssAlt))) {
      if (key == vk::kReturn) {
        // Null when the focus is on no button of the box; Return then answers with the first one.
        auto* focused = dynamic_cast<TBoxButton*>(ActiveControl());
        (focused ? focused : buttons_.front())->Click();
        return true;
      }
      if (key == vk::kEscape) {
        cancel_->Click();
        return true;
      }
    }
    return TCustomForm::DialogKey(key, shift);
  }

  void Paint(gfx::Canvas& canvas) override {
    TCustomForm::Paint(canvas);
    // Layout leaves room for the icon under this same condition; the two must agree.
    if (type_ != mtCustom) PaintIcon(canvas, {kMargin, kMargin});
    const int lineHeight = gfx::MetricsOf(Font().Value()).height;
    for (std::size_t i = 0; i < lines_.size(); ++i)
      canvas.DrawText(Font().Value(), {textLeft_, textTop_ + static_cast<int>(i) * lineHeight},
                      lines_[i], Font().Color());
  }

 private:
  // Position in buttons_ of the button for bit, found by counting the chosen ones before it. With
  // Yes, No and Cancel, mbCancel gives 2, since the missing OK is not counted. The bit itself must
  // be among buttons.
  static std::size_t ButtonIndex(TMsgDlgButtons buttons, TMsgDlgButtons bit) {
    std::size_t index = 0;
    for (TMsgDlgButtons b : {mbYes, mbNo, mbOK, mbCancel}) {
      if (b == bit) break;
      if (buttons & b) ++index;
    }
    return index;
  }

  // Breaks text into lines at line breaks and, past maxWidth, between words.
  void WrapText(const std::string& text, int maxWidth) {
    const gfx::Font& font = Font().Value();
    std::size_t start = 0;
    // The test includes text.size(), so text ending in a line break yields a last empty line; the
    // loop at the end drops trailing empty lines, and empty text leaves none at all.
    while (start <= text.size()) {
      // "\r\n", "\n" and a lone "\r" each end a line.
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      std::string current;
      std::size_t pos = 0;
      while (pos <= line.size()) {
        std::size_t space = line.find(' ', pos);
        if (space == std::string::npos) space = line.size();
        std::string word = line.substr(pos, space - pos);
        std::string candidate = current.empty() ? word : current + " " + word;
        // A line breaks only once it holds something, so a single word wider than maxWidth stays
        // whole on its own line, and Layout widens the box to fit it. Spaces at the start of a
        // line are dropped; repeated ones between words are kept.
        if (!current.empty() && gfx::TextWidth(font, candidate) > maxWidth) {
          lines_.push_back(current);
          current = word;
        } else {
          current = candidate;
        }
        pos = space + 1;
      }
      lines_.push_back(current);
      // A "\r\n" pair is skipped as one, or it would add an empty line: in "ab\r\ncd" the first
      // end is 2 and the next start 4. At the end of the text compare sees an empty rest, and the
      // step of 1 ends the loop.
      start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
  }

  void Layout(const std::string& text) {
    text_ = text;
    const gfx::Font& font = Font().Value();
    const gfx::Size screen = Application->Backend().ScreenSize();
    // Text may take half the screen's width but at least 200 pixels: 960 on a screen 1920 wide,
    // 200 on one 320 wide.
    WrapText(text, std::max(200, screen.width / 2));
    int textWidth = 0;
    for (const std::string& line : lines_)
      textWidth = std::max(textWidth, gfx::TextWidth(font, line));
    const int textHeight = static_cast<int>(lines_.size()) * gfx::MetricsOf(font).height;
    const bool icon = type_ != mtCustom;
    textLeft_ = kMargin + (icon ? kIconSize + kIconGap : 0);
    // Text shorter than the icon is centred against it: a height of 13 gives 12 + (32 - 13) / 2 =
    // 21. Taller text starts at the margin.
    textTop_ = kMargin + (icon && textHeight < kIconSize ? (kIconSize - textHeight) / 2 : 0);
    textRect_ = gfx::Rect::FromXYWH(textLeft_, textTop_, textWidth, textHeight);
    const int contentBottom = std::max(icon ? kMargin + kIconSize : kMargin, textTop_ + textHeight);
    const int count = static_cast<int>(buttons_.size());
    // There is one gap fewer than buttons: three take 3 * 75 + 2 * 6 = 237, which makes the box at
    // least 261 wide with both margins.
    const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    const int width = std::max(textLeft_ + textWidth, kMargin + buttonsWidth) + kMargin;
    const int buttonTop = contentBottom + kButtonsTopGap;
    // Only the size matters here; poMainFormCenter sets the place at the first showing.
    SetBounds(0, 0, width, buttonTop + kButtonHeight + kMargin);
    int x = (width - buttonsWidth) / 2;
    for (TBoxButton* b : buttons_) {
      b->SetBounds(x, buttonTop, kButtonWidth, kButtonHeight);
      x += kButtonWidth + kButtonGap;
    }
  }

  void PaintDisc(gfx::Canvas& canvas, gfx::Point at, gfx::Color fill, gfx::Color edge) const {
    const double r = kIconSize / 2.0;
    for (int y = 0; y < kIconSize; ++y) {
      // Measured from the middle of the pixel row, which makes the upper and lower halves mirror
      // each other. In row 0, dy is -15.5 and half rounds to 4; in row 15 it is 16.
      const double dy = y + 0.5 - r;
      const int half = static_cast<int>(std::lround(std::sqrt(std::max(0.0, r * r - dy * dy))));
      canvas.HLine(at.x + kIconSize / 2 - half, at.x + kIconSize / 2 + half, at.y + y, edge);
      // The fill covers all but the ends of the row just drawn, which leaves the edge colour as an
      // outline.
      if (half > 1)
        canvas.HLine(at.x + kIconSize / 2 - half + 1, at.x + kIconSize / 2 + half - 1, at.y + y,
                     fill);
    }
  }

  void PaintIcon(gfx::Canvas& canvas, gfx::Point at) const {
    const gfx::Color white = gfx::clWhite;
    const int c = kIconSize / 2;
    switch (type_) {
      case mtError:  // a red disc with a white cross
        PaintDisc(canvas, at, gfx::clRed, gfx::clMaroon);
        // Three copies of each diagonal, one pixel apart, make the strokes thick.
        for (int t = -1; t <= 1; ++t) {
          canvas.Line({at.x + 9 + t, at.y + 9}, {at.x + 22 + t, at.y + 22}, white);
          canvas.Line({at.x + 22 + t, at.y + 9}, {at.x + 9 + t, at.y + 22}, white);
        }
        break;
      case mtWarning:  // a yellow triangle with a black "!"
        for (int y = 2; y < kIconSize - 1; ++y) {
          // Widens by a pixel on each side every second row, from 1 at y = 2 to 15 at y = 30. The
          // first two rows and the bottom one get no yellow and close the outline.
          const int half = (y - 2) / 2 + 1;
          canvas.HLine(at.x + c - half, at.x + c + half, at.y + y, gfx::clBlack);
          if (half > 1 && y < kIconSize - 2)
            canvas.HLine(at.x + c - half + 1, at.x + c + half - 1, at.y + y, gfx::clYellow);
        }
        canvas.FillRect(gfx::Rect::FromXYWH(at.x + c - 1, at.y + 10, 3, 11), gfx::clBlack);
        canvas.FillRect(gfx::Rect::FromXYWH(at.x + c - 1, at.y + 24, 3, 3), gfx::clBlack);
        break;
      case mtInformation:  // a blue disc with a white "i"
        PaintDisc(canvas, at, gfx::clBlue, gfx::clNavy);
        canvas.FillRect(gfx::Rect::FromXYWH(at.x + c - 2, at.y + 7, 4, 4), white);
        canvas.FillRect(gfx::Rect::FromXYWH(at.x + c - 2, at.y + 13, 4, 12), white);
        break;
      case mtConfirmation: {  // a blue disc with a white "?"
        PaintDisc(canvas, at, gfx::clBlue, gfx::clNavy);
        // A copy, so enlarging it leaves the font of the box's text as it is.
        gfx::Font big = Font().Value();
        big.height = -22;
        big.bold = true;
        // Measured, as the glyph's width depends on the font the form uses.
        const int w = gfx::TextWidth(big, "?");
        canvas.DrawText(big,
                        {at.x + c - w / 2, at.y + (kIconSize - gfx::MetricsOf(big).height) / 2},
                        "?", white);
        break;
      }
      case mtCustom:
        break;
    }
  }

  TMsgDlgType type_;
  std::vector<TBoxButton*> buttons_;
  TBoxButton* cancel_ = nullptr;
  std::string text_;
  std::vector<std::string> lines_;
  gfx::Rect textRect_;
  int textLeft_ = kMargin;
  int textTop_ = kMargin;
};

}  // namespace

TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgDlgType type,
                        TMsgDlgButtons buttons) {
  // Checked before the form is built, because Layout already asks Application for the screen size.
  if (!Application) throw EInvalidOperation("A message box needs the application object");
  TMessageForm form(text, caption, type, buttons);
  TModalResult result = form.ShowModal();
  // The close box closes a box the way Escape does.
  if (result == mrCancel && !(buttons & mbCancel)) {
    // Without a Cancel button the caller must not get mrCancel, an answer it did not offer. In a
    // Yes/No box the close box thus gives mrNo. The box is already hidden; the click only replaces
    // the result.
    form.CancelButton()->Click();
    result = form.ModalResult();
  }
  return result;
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  const char* caption = nullptr;
  switch (type) {
    case mtWarning:
      caption = "Warning";
      break;
    case mtError:
      caption = "Error";
      break;
    case mtInformation:
      caption = "Information";
      break;
    case mtConfirmation:
      caption = "Confirm";
      break;
    case mtCustom:
      break;
  }
  // A custom box bears the application's title. Application is tested here because the arguments
  // are evaluated before MessageBox can throw for its absence.
  return MessageBox(text,
                    caption       ? caption
                    : Application ? Application->Title()
                                  : "",
                    type, buttons);
}
