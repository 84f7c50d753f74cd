/*
 * Holds the layout as a tree: entries and items own lists of further items, made when first asked
 * for. An item with a command copies the command's values and follows later changes through its
 * Link. Setters of what is shown compare first, then report; an item's report goes through its
 * list's Update to Tell, which hands a TLayoutChange to the manager found by climbing from list to
 * holder. An item being destroyed reports while it is still whole, whereas a list being destroyed
 * marks itself dying and keeps quiet.
 */
#include "layout/ActionClients.h"

#include <set>
#include <string_view>

#include "commands/Action.h"
#include "layout/ActionBars.h"
#include "layout/ActionManager.h"
#include "platform/core/ClassCast.h"
#include "platform/core/PropertyTable.h"
#include "platform/core/Utf8.h"
#include "platform/gfx/Font.h"

namespace {

// Captions compared without regard to letter case, letters of the Western code page included.
bool SameCaption(std::string_view a, std::string_view b) {
  // Each text has its own index, since DecodeUtf8 advances by whole characters and matching
  // letters may differ in byte length.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (gfx::ToUpper(core::DecodeUtf8(a, i)) != gfx::ToUpper(core::DecodeUtf8(b, j))) return false;
  // Both must be used up, or "Open" would equal "Open As".
  return i == a.size() && j == b.size();
}

// The characters accelerators are given from.
constexpr std::string_view kHotKeyCharacters = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// shown (a caption without its accelerator) as a caption whose accelerator is the character at
// byte offset at; npos gives none.
std::string WithAccelerator(std::string_view shown, std::size_t at) {
  std::string caption;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A literal & is doubled so that it is not taken for an accelerator: "R&D" with at 0 becomes
    // "&R&&D". Going byte by byte is fine, as no byte of a longer UTF-8 character equals '&'.
    if (i == at) caption += '&';
    caption += shown[i];
    if (shown[i] == '&') caption += '&';
  }
  return caption;
}

// The byte offset of the first character of text that may become an accelerator and is not
// claimed yet; npos when none.
std::size_t FirstFree(std::string_view text, const std::set<char32_t>& claimed) {
  for (std::size_t pos = 0; pos < text.size();) {
    // Kept because DecodeUtf8 moves pos past the character. For "Save" with S claimed the result
    // is 1, the offset of the a.
    const std::size_t at = pos;
    const char32_t c = gfx::ToUpper(core::DecodeUtf8(text, pos));
    // The range test must precede the cast: cut down to a char, U+0141 would become 0x41 and pass
    // for an A.
    if (c < 0x80 && kHotKeyCharacters.find(static_cast<char>(c)) != std::string_view::npos &&
        !claimed.contains(c))
      return at;
  }
  return std::string_view::npos;
}

}  // namespace

COMANDOS_REGISTER_PERSISTENT(TActionClient, TCollectionItem, [](PropertyTable<TActionClient>& p) {
  p.Set<TChangesAllowedSet>("ChangesAllowed", caAllChanges, {"caModify", "caMove", "caDelete"},
                            &TActionClient::ChangesAllowed, &TActionClient::SetChangesAllowed);
  p.Color("Color", gfx::clDefault, &TActionClient::Color, &TActionClient::SetColor);
  // A list not made yet is an empty one of default settings, which is not written: writing
  // asks no entry or item to make one.
  p.Collection("ContextItems", [](TActionClient& c) {
     return &c.ContextItems();
   }).StoredIf([](const TActionClient& c) { return c.ExistingContextItems() != nullptr; });
  p.Object("Background", [](TActionClient& c) {
     return &c.Background();
   }).StoredIf([](const TActionClient& c) { return !c.Background().Empty(); });
  p.Enum<TBackgroundLayout>("BackgroundLayout", blNormal,
                            {"blNormal", "blStretch", "blTile", "blLeftBanner", "blRightBanner"},
                            &TActionClient::BackgroundLayout, &TActionClient::SetBackgroundLayout);
  p.Collection("Items", [](TActionClient& c) {
     return &c.Items();
   }).StoredIf([](const TActionClient& c) { return c.ExistingItems() != nullptr; });
  p.Integer("Tag", 0, &TActionClient::Tag, &TActionClient::SetTag);
  p.Boolean("Visible", true, &TActionClient::Visible, &TActionClient::SetVisible);
})

COMANDOS_REGISTER_ITEM(TActionClientItem, TActionClient, [](PropertyTable<TActionClientItem>& p) {
  p.Reference("Action", &TActionClientItem::Action, &TActionClientItem::SetAction);
  p.String("Caption", "", &TActionClientItem::Caption, &TActionClientItem::SetCaption)
      .StoredIf(&TActionClientItem::CaptionStored);
  // Left out when it equals the command's, since SetAction fills in a help topic of 0 again on
  // reading.
  p.Integer("HelpContext", 0, &TActionClientItem::HelpContext, &TActionClientItem::SetHelpContext)
      .StoredIf([](const TActionClientItem& item) {
        return !item.Action() || item.HelpContext() != item.Action()->HelpContext();
      });
  // The default doubles as the mark by which TakeFromAction knows that no glyph was read; 0 does
  // the same for ShortCut and HelpContext.
  p.Integer("ImageIndex", -1, &TActionClientItem::ImageIndex, &TActionClientItem::SetImageIndex);
  p.Integer("MergeIndex", 0, &TActionClientItem::MergeIndex, &TActionClientItem::SetMergeIndex);
  p.Integer("LastSession", 0, &TActionClientItem::LastSession, &TActionClientItem::SetLastSession);
  p.Boolean("ShowCaption", true, &TActionClientItem::ShowCaption,
            &TActionClientItem::SetShowCaption);
  p.Boolean("ShowGlyph", true, &TActionClientItem::ShowGlyph, &TActionClientItem::SetShowGlyph);
  p.Boolean("ShowShortCut", true, &TActionClientItem::ShowShortCut,
            &TActionClientItem::SetShowShortCut);
  p.Integer("ShortCut", 0, &TActionClientItem::ShortCut, &TActionClientItem::SetShortCut);
  p.Integer("UsageCount", 0, &TActionClientItem::UsageCount, &TActionClientItem::SetUsageCount);
})

COMANDOS_REGISTER_PERSISTENT(TActionClients, TCollection, [](PropertyTable<TActionClients>& p) {
  p.Boolean("AutoHotKeys", true, &TActionClients::AutoHotKeys, &TActionClients::SetAutoHotKeys);
  p.Boolean("Customizable", true, &TActionClients::Customizable, &TActionClients::SetCustomizable);
  p.Boolean("HideUnused", true, &TActionClients::HideUnused, &TActionClients::SetHideUnused);
  p.Enum<TCaptionOptions>("CaptionOptions", coSelective, {"coNone", "coSelective", "coAll"},
                          &TActionClients::CaptionOptions, &TActionClients::SetCaptionOptions);
  p.Boolean("SmallIcons", true, &TActionClients::SmallIcons, &TActionClients::SetSmallIcons);
})

// TActionClient

TActionClient::TActionClient(TCollection* collection) : TCollectionItem(collection) {}

TActionClient::~TActionClient() {
  // Whoever showed what is below heard of it when this entry or item began to go.
  items_.reset();
  contextItems_.reset();
}

void TActionClient::SetColor(gfx::Color v) {
  // An equal value returns before Changed, here and in the setters below, so the bars are not told
  // of changes that are none.
  if (v == color_) return;
  color_ = v;
  Changed();
}

TActionClients& TActionClient::ContextItems() {
  // The new list gets this entry or item as its holder, the link that Manager and Entry climb by.
  if (!contextItems_) contextItems_ = std::make_unique<TActionClients>(this);
  return *contextItems_;
}

TActionClients& TActionClient::Items() {
  if (!items_) items_ = std::make_unique<TActionClients>(this);
  return *items_;
}

bool TActionClient::HasItems() const {
  // Looks at the pointer instead of calling Items, which would create the list.
  return items_ && items_->Count() > 0;
}

void TActionClient::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed();
}

TActionManager* TActionClient::Manager() const {
  TCollection* c = Collection();
  // The entries' collection knows its manager; an item list asks its holder, which comes back here
  // one level higher. A sub-item thus goes through its heading and the entry to TActionBars.
  if (auto* bars = ClassCast<TActionBars>(c)) return bars->Manager();
  if (auto* list = ClassCast<TActionClients>(c)) return list->Manager();
  return nullptr;
}

// TActionClientItem

TActionClientItem::TActionClientItem(TCollection* collection) : TActionClient(collection) {}

// Runs before the base destructor frees the sub-item lists, so receivers of Deleting can still
// read them. Items of a list that is itself being destroyed find dying_ set and say nothing.
TActionClientItem::~TActionClientItem() {
  // Bars drop what shows this item (and what is below it) while it is still whole.
  if (TActionClients* list = ParentList(); list && !list->dying_)
    list->Tell(TLayoutChange::Deleting, this);
}

void TActionClientItem::SetAction(TCustomAction* action) {
  if (action == Action()) return;
  link_.SetAction(action);
  // With a null action the values taken from the old command stay, but no longer follow anything.
  if (action) TakeFromAction(Reading());
  Changed();
}

void TActionClientItem::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  // A separator has no shortcut. The field is cleared directly so that the one Changed below
  // covers both; with a command, "-" is an ordinary caption.
  if (!Action() && (v == "-" || v == "|")) shortCut_ = 0;
  Changed();
}

void TActionClientItem::SetHelpContext(int v) {
  if (v == helpContext_) return;
  helpContext_ = v;
  Changed();
}

void TActionClientItem::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Changed();
}

void TActionClientItem::SetShowCaption(bool v) {
  if (v == showCaption_) return;
  showCaption_ = v;
  Changed();
}

void TActionClientItem::SetShowGlyph(bool v) {
  if (v == showGlyph_) return;
  showGlyph_ = v;
  Changed();
}

void TActionClientItem::SetShowShortCut(bool v) {
  if (v == showShortCut_) return;
  showShortCut_ = v;
  Changed();
}

void TActionClientItem::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  Changed();
}

bool TActionClientItem::Separator() const {
  return !Action() && (caption_ == "-" || caption_ == "|");
}

TActionClients* TActionClientItem::ParentList() const {
  return static_cast<TActionClients*>(Collection());
}

TActionClientItem* TActionClientItem::ParentItem() const {
  TActionClients* list = ParentList();
  // The holder of a top list is an entry, for which the cast gives nullptr.
  return list ? ClassCast<TActionClientItem>(list->Holder()) : nullptr;
}

bool TActionClientItem::CaptionStored() const {
  if (!Action()) return !caption_.empty();
  // Most items show their command's caption as it is: no need to compare letter by letter.
  const std::string& own = Action()->Caption();
  // Only letter case is forgiven: over a command's "Open", "OPEN" is not stored but "&Open" is.
  return caption_ != own && !SameCaption(caption_, own);
}

TActionBarItem* TActionClientItem::Entry() const {
  TActionClients* list = ParentList();
  return list && list->Holder() ? list->Holder()->Entry() : nullptr;
}

void TActionClientItem::Changed() {
  // False reports this item alone, which the list's Update passes on as Item and not as Structure.
  TCollectionItem::Changed(false);
}

bool TActionClientItem::Reading() const {
  const TActionManager* manager = Manager();
  return manager && manager->IsLoading();
}

void TActionClientItem::TakeFromAction(bool checkDefaults) {
  const TCustomAction* a = Action();
  // With checkDefaults, an item read with caption "Send" and no glyph keeps "Send" and takes the
  // command's glyph. These fields are set without a report, as SetAction calls Changed once at the
  // end.
  if (!checkDefaults || caption_.empty()) caption_ = a->Caption();
  if (!checkDefaults || imageIndex_ == -1) imageIndex_ = a->ImageIndex();
  if (!checkDefaults || shortCut_ == 0) shortCut_ = a->ShortCut();
  if (!checkDefaults || helpContext_ == 0) helpContext_ = a->HelpContext();
  // True is the default, so an item read as hidden stays hidden. The setter is needed because
  // visible_ is private to the base class.
  if (!checkDefaults || Visible()) SetVisible(a->Visible());
}

void TActionClientItem::Link::Changed(TActionChange what) {
  const TCustomAction* a = Action();
  // Only the property that changed is copied, replacing even a value the item had of its own; its
  // other values stay.
  switch (what) {
    case TActionChange::Caption:
      item_.SetCaption(a->Caption());
      return;
    case TActionChange::ImageIndex:
      item_.SetImageIndex(a->ImageIndex());
      return;
    case TActionChange::ShortCut:
      item_.SetShortCut(a->ShortCut());
      return;
    case TActionChange::HelpContext:
      item_.SetHelpContext(a->HelpContext());
      return;
    case TActionChange::Visible:
      item_.SetVisible(a->Visible());
      return;
    // The item keeps no copy of these three, so no setter would report them. A list in the middle
    // of an update is not told.
    case TActionChange::Hint:
    case TActionChange::Enabled:
    case TActionChange::Checked:
      // Shown by the item's control straight from the command: which items show stays.
      if (TActionClients* list = item_.ParentList(); list && list->UpdateCount() == 0)
        list->Tell(TLayoutChange::Command, &item_);
      return;
  }
}

void TActionClientItem::Link::ActionFreed() {
  // An item of a command that no longer exists has nothing to show or run. When the layout
  // goes too (the window closing), it takes the item with it.
  const TActionManager* manager = item_.Manager();
  if (manager && manager->IsDestroying()) return;
  // Destroys the item and this link with it, so nothing may follow that touches either.
  if (TActionClients* list = item_.ParentList()) list->Delete(item_.Index());
}

// TActionClients

TActionClients::TActionClients(TActionClient* holder)
    : TCollection(TActionClientItem::StaticClass(), holder), holder_(holder) {}

TActionClients::~TActionClients() {
  // Set before the items go, which keeps their destructors and Update quiet. The loop has to run
  // here and not in the base class, because the items' destructors still use this list as a
  // TActionClients. Each item leaves the list as it is destroyed, which ends the loop.
  dying_ = true;
  while (Count() > 0) delete Items(Count() - 1);
}

void TActionClients::SetAutoHotKeys(bool v) {
  if (v == autoHotKeys_) return;
  autoHotKeys_ = v;
  const TActionManager* manager = Manager();
  // Not while the layout is being read, when captions must stay as stored. Switching it off leaves
  // the accelerators already given.
  if (v && !(manager && manager->IsLoading())) AssignHotKeys();
}

void TActionClients::SetCustomizable(bool v) {
  if (v == customizable_) return;
  customizable_ = v;
  Tell(TLayoutChange::Structure, nullptr);
}

void TActionClients::SetHideUnused(bool v) {
  // No early return for an equal value: lists further down may still differ. They are set before
  // this list reports, so whoever hears of it finds the levels below already in step.
  const bool changed = v != hideUnused_;
  hideUnused_ = v;
  for (TCollectionItem* i : ItemList()) {
    auto* item = static_cast<TActionClientItem*>(i);
    if (item->HasItems()) item->Items().SetHideUnused(v);
  }
  if (changed) Tell(TLayoutChange::Structure, nullptr);
}

void TActionClients::SetCaptionOptions(TCaptionOptions v) {
  if (v == captionOptions_) return;
  captionOptions_ = v;
  Tell(TLayoutChange::Structure, nullptr);
}

void TActionClients::SetSmallIcons(bool v) {
  if (v == smallIcons_) return;
  smallIcons_ = v;
  Tell(TLayoutChange::Structure, nullptr);
}

void TActionClients::AssignHotKeys() {
  if (autoHotKeys_) {
    std::set<char32_t> claimed;
    for (TCollectionItem* i : ItemList()) {
      auto* item = static_cast<TActionClientItem*>(i);
      // Hidden items, separators and items without a caption claim nothing and keep their
      // captions.
      if (!item->Visible() || item->Separator() || item->Caption().empty()) continue;
      const char32_t own = gfx::AcceleratorOf(item->Caption());
      if (own != 0 && !claimed.contains(own)) {
        claimed.insert(own);
        continue;
      }
      // The old accelerator has to go first, since the offset found must count in the same text
      // that WithAccelerator walks.
      const std::string shown = gfx::StripAccelerator(item->Caption());
      const std::size_t at = FirstFree(shown, claimed);
      if (at != std::string::npos) {
        // A copy, because DecodeUtf8 advances its argument and at is still needed below.
        std::size_t pos = at;
        claimed.insert(gfx::ToUpper(core::DecodeUtf8(shown, pos)));
      }
      // With at npos the caption ends up without an accelerator. The command keeps its own
      // caption, so an item changed here differs from it and has its caption stored.
      item->SetCaption(WithAccelerator(shown, at));
    }
  }
  for (TCollectionItem* i : ItemList())
    if (TActionClients* sub = static_cast<TActionClientItem*>(i)->ExistingItems())
      sub->AssignHotKeys();
}

TActionClientItem* TActionClients::FindItem(const TCustomAction* action) const {
  // Depth first: an item's sub-items are searched before the next item. A null action finds the
  // first item without a command, which may be a separator or a heading.
  for (TCollectionItem* i : ItemList()) {
    auto* item = static_cast<TActionClientItem*>(i);
    if (item->Action() == action) return item;
    if (const TActionClients* sub = item->ExistingItems())
      if (TActionClientItem* found = sub->FindItem(action)) return found;
  }
  return nullptr;
}

void TActionClients::Update(TCollectionItem* item) {
  // No item means that the list as a whole changed.
  Tell(item ? TLayoutChange::Item : TLayoutChange::Structure,
       static_cast<TActionClientItem*>(item));
}

void TActionClients::Tell(TLayoutChange::Kind kind, TActionClientItem* item) {
  if (dying_) return;
  // A list outside a managed layout has no manager, and its changes go nowhere.
  if (TActionManager* manager = Manager()) manager->LayoutChanged({kind, this, item});
}
