/*
 * Realigns a form's controls and, for an MDI frame whose free client area changed as a result,
 * invalidates the area's sunken edge at both its old and new place.
 */
#include "platform/controls/Form.h"

#include "platform/core/PropertyTable.h"

COMANDOS_REGISTER_COMPONENT(TForm, TCustomForm)

namespace {

// The sunken edge drawn just inside r.
void InvalidateEdge(TControl& c, gfx::Rect r) {
  constexpr int kEdge = 2;
  c.Invalidate({r.left, r.top, r.right, r.top + kEdge});
  c.Invalidate({r.left, r.bottom - kEdge, r.right, r.bottom});
  c.Invalidate({r.left, r.top, r.left + kEdge, r.bottom});
  c.Invalidate({r.right - kEdge, r.top, r.right, r.bottom});
}

}  // namespace

void TForm::AlignControls(gfx::Rect& rect) {
  // Must be read before the base class aligns, which can change it.
  const gfx::Rect before = MDIClientRect();
  TCustomForm::AlignControls(rect);
  if (FormStyle() != fsMDIForm || rect == before) return;
  InvalidateEdge(*this, before);
  InvalidateEdge(*this, rect);
}
