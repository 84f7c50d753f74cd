/*
 * Ties layout entries to the bars that show them and passes entry settings on to those bars.
 * SetActionBar makes and breaks the link, while the other setters reach the bar through
 * AttachedBar, which yields it only if the bar points back at this entry. An entry in a copied
 * layout can therefore name a bar without disturbing it.
 */
#include "layout/ActionBars.h"

#include "commands/ShortCuts.h"
#include "layout/ActionManager.h"
#include "layout/CustomActionBar.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"

COMANDOS_REGISTER_ITEM(TActionBarItem, TActionClient, [](PropertyTable<TActionBarItem>& p) {
  p.Reference("ActionBar", &TActionBarItem::ActionBar, &TActionBarItem::SetActionBar);
  p.Boolean("AutoSize", true, &TActionBarItem::AutoSize, &TActionBarItem::SetAutoSize);
  p.Enum<TButtonLayout>("GlyphLayout", blGlyphLeft,
                        {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"},
                        &TActionBarItem::GlyphLayout, &TActionBarItem::SetGlyphLayout);
})

COMANDOS_REGISTER_PERSISTENT(TActionBars, TCollection, [](PropertyTable<TActionBars>& p) {
  p.Boolean("Customizable", true, &TActionBars::Customizable, &TActionBars::SetCustomizable);
  p.Boolean("HintShortCuts", true, &TActionBars::HintShortCuts, &TActionBars::SetHintShortCuts);
  p.Integer("SessionCount", 0, &TActionBars::SessionCount, &TActionBars::SetSessionCount);
  p.Boolean("ShowHints", true, &TActionBars::ShowHints, &TActionBars::SetShowHints);
})

// TActionBarItem

TActionBarItem::TActionBarItem(TCollection* collection) : TActionClient(collection) {}

TActionBarItem::~TActionBarItem() {
  // The bar lets go of the items before they go.
  SetActionBar(nullptr);
}

void TActionBarItem::SetActionBar(TCustomActionBar* bar) {
  if (bar == actionBar_) return;
  TCustomActionBar* old = actionBar_;
  // Empty while the old bar lets go, so AttachedBar() yields nothing during that call.
  actionBar_ = nullptr;
  if (old && old->ActionClient() == this) old->AttachEntry(nullptr);
  actionBar_ = bar;
  // A layout no manager holds (a copy of one) only names its bars.
  if (!bar || !Manager()) return;
  // The nested call detaches the bar from its previous entry, so it is free before it is attached
  // here.
  if (TActionBarItem* previous = bar->ActionClient()) previous->SetActionBar(nullptr);
  bar->AttachEntry(this);
}

void TActionBarItem::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  if (TCustomActionBar* bar = AttachedBar()) bar->LayOutControls();
}

void TActionBarItem::SetGlyphLayout(TButtonLayout v) {
  if (v == glyphLayout_) return;
  glyphLayout_ = v;
  if (TCustomActionBar* bar = AttachedBar()) bar->LayOutControls();
}

TCustomActionBar* TActionBarItem::AttachedBar() const {
  return actionBar_ && actionBar_->ActionClient() == this ? actionBar_ : nullptr;
}

void TActionBarItem::SetVisible(bool v) {
  TActionClient::SetVisible(v);
  // Told even when the entry's own value did not change, which brings a bar shown or hidden by
  // other means back into line.
  if (TCustomActionBar* bar = AttachedBar()) bar->SetVisible(v);
}

void TActionBarItem::Changed() {
  if (TCustomActionBar* bar = AttachedBar()) bar->Invalidate();
}

// TActionBars

TActionBars::TActionBars(TActionManager* manager)
    : TCollection(TActionBarItem::StaticClass(), manager), manager_(manager) {}

TActionBarItem* TActionBars::FindActionBar(const TCustomActionBar* bar) const {
  // Compares the bar each entry names, attached or not, so the search also works in a copy of a
  // layout. A null bar finds the first entry without one.
  for (TCollectionItem* i : ItemList())
    if (static_cast<TActionBarItem*>(i)->ActionBar() == bar) return static_cast<TActionBarItem*>(i);
  return nullptr;
}

bool TActionBars::HintShortCuts() const {
  // The leading :: picks the application-wide function; without it the method would call itself.
  return ::HintShortCuts();
}

void TActionBars::SetHintShortCuts(bool v) {
  ::SetHintShortCuts(v);
}

void TActionBars::SetShowHints(bool v) {
  showHints_ = v;
  // Tooltips ask for their text as they show; one showing now goes.
  if (!v && Application) Application->CancelHint();
}
