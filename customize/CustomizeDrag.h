#pragma once

#include "customize/BarDrop.h"
#include "platform/wm/CustomForm.h"
#include "platform/wm/DragDrop.h"

class TActionClientItem;
class TCustomActionBar;
class TCustomizeFrm;

// A drag in customize mode, from the press that starts it to the drop: commands, a category or
// the new separator out of the customization dialog, or an item off a bar or an open menu.
//
// The drag goes through the window system's drag and drop across our windows (the dialog, the
// main window, floating bars, open menus), and shows what it carries in a small window beside
// the pointer. Over a bar or an open menu that takes it, the bar's insertion marker shows where
// it would land; over a heading of the menu bar the heading's menu opens, so that the drop can
// land inside it. Releasing the button drops; Esc, or an error box coming up, cancels and
// changes nothing. A bar item released where there is no bar or menu is removed.
//
// The keys go to the drag first while it lasts, so that an open menu's own tracking goes on
// around it undisturbed.
class TCustomizeDrag : public TCustomForm, private TDragClient {
 public:
  // A drag out of dialog that has already moved far enough to count as one; the left button
  // is held.
  static void Start(TCustomizeFrm& dialog, TDragPayload payload);
  // A press on a bar (or an open menu) of dialog in customize mode: the item under it (nullptr
  // on an empty part) is selected, and a press on a heading of a menu bar opens its menu. A
  // left press on an item that may be moved becomes its drag once the pointer moves a few
  // pixels with the button held.
  static void BarPressed(TCustomizeFrm& dialog, TCustomActionBar& bar, TActionClientItem* item,
                         TMouseButton button, gfx::Point clientPos);
  // The drag going on now (or the press that may become one), or nullptr.
  static TCustomizeDrag* Active();

  ~TCustomizeDrag() override;

  TCustomizeFrm* Dialog() const { return dialog_; }
  // Moved far enough to be a drag (a press on a bar item that has not moved yet is not).
  bool Dragging() const { return dragging_; }
  // The bar or open menu under the pointer (nullptr over none), where in it a drop would land,
  // and whether it takes what the drag carries.
  TCustomActionBar* TargetBar() const { return target_.bar; }
  const TDropPlace& TargetPlace() const { return target_.place; }
  bool TargetAccepts() const { return target_.accepts; }

  // Ends the drag without changing anything.
  void Cancel();

  void Paint(gfx::Canvas& canvas) override;

 protected:
  void CreateParams(backend::WindowParams& params) override;
  void Notification(TComponent* c, Operation op) override;

 private:
  struct Target {
    TCustomActionBar* bar = nullptr;
    TDropPlace place;
    bool accepts = false;
  };

  // A press at pressPos in the window from, dragging already or not yet.
  TCustomizeDrag(TCustomizeFrm& dialog, TDragPayload payload, TCustomForm& from,
                 gfx::Point pressPos, bool dragging);

  void DragMove(TCustomForm& form, gfx::Point pos, TShiftState shift) override;
  void DragLeave(TCustomForm& form) override;
  void DragDrop(TCustomForm* form, gfx::Point pos) override;
  void DragCancel() override;
  bool DragKeyDown(std::uint16_t key, TShiftState shift) override;
  bool DragKeyUp(std::uint16_t key, TShiftState shift) override;
  // The pointer at pos in form.
  void PointerAt(TCustomForm& form, gfx::Point pos);
  Target TargetAt(const TCustomForm& form, gfx::Point pos) const;
  void SetTarget(const Target& target);
  // Opens the menu of a menu bar's heading the drag is over.
  void HoverHeading(TCustomActionBar& bar, TActionClientItem* item);
  // Drops (or not) and goes away.
  void Finish(bool drop);

  TCustomizeFrm* dialog_;
  TDragPayload payload_;
  const TCustomForm* pressForm_;
  gfx::Point pressPos_;
  bool dragging_;
  bool finished_ = false;
  bool openedMenus_ = false;  // menus open now that this drag opened
  Target target_;
};
