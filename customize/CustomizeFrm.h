#pragma once

#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/core/Registration.h"
#include "platform/wm/CustomForm.h"

class TActionBarItem;
class TActionManager;
class TButton;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TContainedAction;
class TCustomActionBar;
class TDragButton;
class TLabel;
class TListBox;
class TPageControl;

// The customization dialog's window: the pages "Toolbars", "Actions" and "Options" over the bar
// layout of one command manager. Its controls come from its own window description; every
// change the user makes acts on the layout at once, and the bars rebuild from it.
//
// While bound to a manager the manager's State is asSuspendedEnabled, and from the first showing
// on every bar the "Toolbars" page lists is in customize mode. Closing (the "Close" button,
// Enter, Esc, the close box) puts all of that back and frees the window.
class TCustomizeFrm : public TCustomForm {
  COMANDOS_CLASS(TCustomizeFrm, TCustomForm)
 public:
  explicit TCustomizeFrm(TComponent* owner);
  ~TCustomizeFrm() override;

  TActionManager* ActionManager() const { return manager_; }
  // Binds the window to manager, once: its commands show as available and none runs.
  void SetActionManager(TActionManager* manager);
  // The manager is being destroyed: the window lets it go without touching it, and closes.
  void ManagerGone();
  // Closed and waiting to be freed.
  bool Closing() const { return closing_; }

  // The bars the "Toolbars" page lists, in layout order.
  const std::vector<TCustomActionBar*>& ListedBars() const;

  // Whether each control is usable, and what it shows checked, as the layout stands now; the
  // idle pass runs it while the window exists.
  void UpdateControls();

 protected:
  // The first showing fills the lists and puts the listed bars into customize mode.
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
  void CreateParams(backend::WindowParams& params) override;
  void Loaded() override;
  void FollowScreenResolution() override;
  void Notification(TComponent* c, Operation op) override;

 private:
  // Handlers the description names.
  void CloseClick(TComponent* sender);
  void ToolbarsListClick(TComponent* sender);
  void ToolbarsListClickCheck(TComponent* sender);
  void ResetBtnClick(TComponent* sender);
  void CaptionOptionsComboChange(TComponent* sender);
  void CategoriesListClick(TComponent* sender);
  void ActionsListClick(TComponent* sender);
  void RecentlyUsedCheckClick(TComponent* sender);
  void ResetUsageBtnClick(TComponent* sender);
  void LargeIconsCheckClick(TComponent* sender);
  void ShowTipsCheckClick(TComponent* sender);
  void ShortCutTipsCheckClick(TComponent* sender);
  void AnimationsComboChange(TComponent* sender);

  void FillToolbars();
  void FillCategories();
  void FillActions();
  void ShowDescription();
  // The commands of category row i, in the manager's order.
  std::vector<TContainedAction*> CategoryActions(int row) const;
  void DrawActionRow(TCustomListBox& list, gfx::Canvas& canvas, int index, gfx::Rect rect,
                     TOwnerDrawState state) const;
  // Drags out of the lists and the separator button.
  void StartCategoryDrag(int row);
  void StartActionsDrag();
  void StartSeparatorDrag();

  TActionBarItem* SelectedEntry() const;
  // The designed copy of the layout has entry's place.
  bool CanReset(const TActionBarItem* entry) const;
  std::vector<TCustomActionBar*> ListedMenuBars() const;
  std::vector<TCustomActionBar*> ListedToolBars() const;
  // The listed bars leave customize mode and the manager goes back to asNormal.
  void Unbind();
  // The listed bars leave customize mode and the list.
  void LeaveBars();

  TActionManager* manager_ = nullptr;
  bool filled_ = false;
  bool closing_ = false;
  Registration idleHandler_;
  std::vector<TCustomActionBar*> bars_;          // listed, one a row of the bar list
  std::vector<TCustomActionBar*> disabledBars_;  // listed bars that take no part

  // Controls of the description.
  TPageControl* tabs_ = nullptr;
  TCheckListBox* toolbarsList_ = nullptr;
  TButton* resetBtn_ = nullptr;
  TControl* toolbarOptionsGroup_ = nullptr;
  TComboBox* captionOptionsCombo_ = nullptr;
  TCheckBox* applyToAllCheck_ = nullptr;
  TListBox* categoriesList_ = nullptr;
  TListBox* actionsList_ = nullptr;
  TLabel* descriptionLbl_ = nullptr;
  TCheckBox* recentlyUsedCheck_ = nullptr;
  TButton* resetUsageBtn_ = nullptr;
  TCheckBox* largeIconsCheck_ = nullptr;
  TCheckBox* showTipsCheck_ = nullptr;
  TCheckBox* shortCutTipsCheck_ = nullptr;
  TComboBox* animationsCombo_ = nullptr;
  TDragButton* separatorBtn_ = nullptr;
};
