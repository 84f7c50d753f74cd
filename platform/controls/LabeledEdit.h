#pragma once

#include "platform/controls/CustomEdit.h"
#include "platform/controls/Label.h"
#include "platform/core/ComponentRef.h"

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

class TLabeledEdit;

// The caption label of a labelled field. It is part of the field (stored as its nested object,
// "EditLabel.Caption"), lies on the field's parent where the field places it, and its accelerator
// focuses the field.
class TBoundLabel : public TCustomLabel {
  COMANDOS_CLASS(TBoundLabel, TCustomLabel)
 public:
  explicit TBoundLabel(TLabeledEdit* edit);

  // The size is the label's; the position is always the one its field gives it.
  void SetBounds(int left, int top, int width, int height) override;

 private:
  friend class TLabeledEdit;
  TLabeledEdit* edit_;
};

// A text field with a caption label bound to it: the label is moved, shown, hidden, enabled
// and disabled with the field.
class TLabeledEdit : public TCustomEdit {
  COMANDOS_CLASS(TLabeledEdit, TCustomEdit)
 public:
  explicit TLabeledEdit(TComponent* owner);
  ~TLabeledEdit() override;

  TBoundLabel* EditLabel() const { return label_; }
  TLabelPosition LabelPosition() const { return labelPosition_; }
  void SetLabelPosition(TLabelPosition v);
  // Pixels between the label and the field.
  int LabelSpacing() const { return labelSpacing_; }
  void SetLabelSpacing(int v);
  // The top-left of a label of that size, in the parent's coordinates.
  gfx::Point LabelOrigin(gfx::Size labelSize) const;

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(TWinControl* parent) override;
  void SetVisible(bool v) override;
  void SetEnabled(bool v) override;
  // Named and labelled by its label.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;

 private:
  void PlaceLabel();

  TComponentRef<TBoundLabel> label_{*this};  // owned as a component
  TLabelPosition labelPosition_ = lpAbove;
  int labelSpacing_ = 3;
};
