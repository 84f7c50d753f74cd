#pragma once

#include <memory>
#include <string>

#include "commands/ActionLink.h"
#include "layout/Picture.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Collection.h"
#include "platform/core/Color.h"
#include "platform/wm/ControlTypes.h"

class TActionBarItem;
class TActionClientItem;
class TActionClients;
class TActionManager;
class TCustomAction;

// What customize mode may do to an entry or an item, a set: change it, move it, delete it.
using TChangesAllowedSet = unsigned;
constexpr TChangesAllowedSet caModify = 1, caMove = 2, caDelete = 4;
constexpr TChangesAllowedSet caAllChanges = caModify | caMove | caDelete;

enum TBackgroundLayout { blNormal, blStretch, blTile, blLeftBanner, blRightBanner };
// Which toolbar buttons show their caption: none, those whose item has ShowCaption, all.
enum TCaptionOptions { coNone, coSelective, coAll };

// A change in the layout, as the bars showing it hear of it.
struct TLayoutChange {
  enum Kind {
    Item,       // something item shows changed (caption, glyph, shortcut, visibility, ...)
    Command,    // what item's control shows straight from its command (availability, hint, check)
    Deleting,   // item and everything below it is about to go
    Structure,  // list's items came, went or moved, or list's settings changed
  };
  Kind kind;
  TActionClients* list;
  TActionClientItem* item;  // nullptr for Structure
};

// What entries of the layout and the items in them share. Both hold an item list (Items) and a
// second one (ContextItems); each list is created on first access, and an empty list with
// default settings counts as absent, so it is not written.
class TActionClient : public TCollectionItem {
  COMANDOS_CLASS(TActionClient, TCollectionItem)
 public:
  explicit TActionClient(TCollection* collection);
  ~TActionClient() override;

  TChangesAllowedSet ChangesAllowed() const { return changesAllowed_; }
  void SetChangesAllowed(TChangesAllowedSet v) { changesAllowed_ = v & caAllChanges; }
  // clDefault leaves the colour scheme's.
  gfx::Color Color() const { return color_; }
  virtual void SetColor(gfx::Color v);
  TActionClients& ContextItems();
  // The context item list if it has been created, without creating it.
  TActionClients* ExistingContextItems() const { return contextItems_.get(); }
  TPicture& Background() { return background_; }
  const TPicture& Background() const { return background_; }
  TBackgroundLayout BackgroundLayout() const { return backgroundLayout_; }
  void SetBackgroundLayout(TBackgroundLayout v) { backgroundLayout_ = v; }
  TActionClients& Items();
  // The item list if it has been created, without creating it.
  TActionClients* ExistingItems() const { return items_.get(); }
  // An item list with at least one item.
  bool HasItems() const;
  int Tag() const { return tag_; }
  void SetTag(int v) { tag_ = v; }
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);

  // The manager whose layout holds this entry or item; nullptr when it is in none.
  TActionManager* Manager() const;
  // The entry this belongs to: itself for an entry.
  virtual TActionBarItem* Entry() const = 0;

 protected:
  // Tells the bars showing this entry or item that something it shows changed.
  virtual void Changed() = 0;

 private:
  TChangesAllowedSet changesAllowed_ = caAllChanges;
  gfx::Color color_ = gfx::clDefault;
  std::unique_ptr<TActionClients> contextItems_;
  TPicture background_;
  TBackgroundLayout backgroundLayout_ = blNormal;
  std::unique_ptr<TActionClients> items_;
  int tag_ = 0;
  bool visible_ = true;
};

// One item of the layout: a command item (Action set: it follows the command's caption, glyph,
// shortcut, visibility and help topic whenever the command changes), a separator (no command,
// caption "-" or "|") or a heading (no command, a caption of its own and sub-items). An item of
// a command that is destroyed removes itself from its list.
class TActionClientItem : public TActionClient {
  COMANDOS_CLASS(TActionClientItem, TActionClient)
 public:
  explicit TActionClientItem(TCollection* collection);
  ~TActionClientItem() override;

  TCustomAction* Action() const { return link_.Action(); }
  // Takes over the command's caption, glyph, shortcut, visibility and help topic. While the
  // layout is being read, values already read stay and only defaults are filled in.
  void SetAction(TCustomAction* action);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  int MergeIndex() const { return mergeIndex_; }
  void SetMergeIndex(int v) { mergeIndex_ = v < 0 ? 0 : v; }
  int LastSession() const { return lastSession_; }
  void SetLastSession(int v) { lastSession_ = v; }
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool v);
  bool ShowGlyph() const { return showGlyph_; }
  void SetShowGlyph(bool v);
  bool ShowShortCut() const { return showShortCut_; }
  void SetShowShortCut(bool v);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  // -1 marks an item that always counts as used.
  int UsageCount() const { return usageCount_; }
  void SetUsageCount(int v) { usageCount_ = v; }

  bool Separator() const;
  // The list holding this item, and the item holding that list (nullptr at the top of an entry).
  TActionClients* ParentList() const;
  TActionClientItem* ParentItem() const;
  // Whether the stored caption is needed: no command, or a caption other than the command's
  // (letter case aside).
  bool CaptionStored() const;

  TActionBarItem* Entry() const override;

 protected:
  void Changed() override;

 private:
  class Link : public TActionLink {
   public:
    explicit Link(TActionClientItem& item) : item_(item) {}

   protected:
    void Changed(TActionChange what) override;
    void ActionFreed() override;

   private:
    TActionClientItem& item_;
  };

  // Follows one change of the command; with checkDefaults only values at their default.
  void TakeFromAction(bool checkDefaults);
  bool Reading() const;

  Link link_{*this};
  std::string caption_;
  int helpContext_ = 0;
  int imageIndex_ = -1;
  int mergeIndex_ = 0;
  int lastSession_ = 0;
  bool showCaption_ = true;
  bool showGlyph_ = true;
  bool showShortCut_ = true;
  TShortCut shortCut_ = 0;
  int usageCount_ = 0;
};

// An item list: the items of an entry or the sub-items of an item, with the settings menus and
// toolbars built from it follow.
class TActionClients : public TCollection {
  COMANDOS_CLASS(TActionClients, TCollection)
 public:
  explicit TActionClients(TActionClient* holder);
  // The items go without telling anyone: whoever showed them heard when their holder began to
  // go, and a list of no holder is shown only by whoever owns it.
  ~TActionClients() override;

  // The entry or item whose list this is.
  TActionClient* Holder() const { return holder_; }
  TActionManager* Manager() const { return holder_ ? holder_->Manager() : nullptr; }
  TActionClientItem* ActionClients(int index) const {
    return static_cast<TActionClientItem*>(Items(index));
  }
  TActionClientItem* Add() { return static_cast<TActionClientItem*>(TCollection::Add()); }
  TActionClientItem* Insert(int index) {
    return static_cast<TActionClientItem*>(TCollection::Insert(index));
  }

  // Switching it on makes the accelerators unique at once.
  bool AutoHotKeys() const { return autoHotKeys_; }
  void SetAutoHotKeys(bool v);
  // False: the list's bar takes no part in customizing.
  bool Customizable() const { return customizable_; }
  void SetCustomizable(bool v);
  // Menus built from the list hide items not used recently. Setting it sets the same value on
  // the sub-item lists below that have items.
  bool HideUnused() const { return hideUnused_; }
  void SetHideUnused(bool v);
  TCaptionOptions CaptionOptions() const { return captionOptions_; }
  void SetCaptionOptions(TCaptionOptions v);
  // False draws glyphs enlarged to 32 by 32.
  bool SmallIcons() const { return smallIcons_; }
  void SetSmallIcons(bool v);

  // With AutoHotKeys, gives every visible item with a caption a distinct accelerator from
  // "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ": an item keeps its own when no earlier item claimed
  // it, else gets the first free character of its caption, else none. The same for every
  // sub-item list below, each by its own setting.
  void AssignHotKeys();

  // The first item of a command in this list or below it; nullptr when none.
  TActionClientItem* FindItem(const TCustomAction* action) const;

 protected:
  void Update(TCollectionItem* item) override;

 private:
  friend class TActionClientItem;
  void Tell(TLayoutChange::Kind kind, TActionClientItem* item);

  TActionClient* holder_;
  bool dying_ = false;
  bool autoHotKeys_ = true;
  bool customizable_ = true;
  bool hideUnused_ = true;
  TCaptionOptions captionOptions_ = coSelective;
  bool smallIcons_ = true;
};
