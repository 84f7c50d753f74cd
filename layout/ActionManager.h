#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/ActionList.h"
#include "layout/ActionBars.h"
#include "layout/Personalization.h"
#include "platform/controls/Strings.h"

class TCustomActionBar;
class TLayoutFile;

// The command manager of the bars: the command set (its commands, glyph list, State and
// shortcuts, as every command set has them) together with the bar layout (ActionBars) that
// says where the bars show which commands, the name of the layout file, the priority schedule
// of personalized menus and the action-bar style.
//
// Stored properties, in writing order: Tag, FileName, ActionBars (its settings, then its
// entries), Images, PrioritySchedule (only when it differs from the default), State, then the
// designer position Left and Top and last StyleName.
//
// Hooks for what builds on the bars:
//   - OnRecordUse: a use of an item through a bar (a menu item chosen, a toolbar button
//     clicked), before its command executes;
//   - OnIsDormant: whether a collapsed drop-down menu leaves an item out;
//   - OnDesignedEntry, OnRestoreEntry: the designed copy of the layout, for a toolbar's
//     "&Add or Remove Buttons" and "Reset Toolbar";
//   - LoadLayout: the finish-loading step's work on the layout.
class TActionManager : public TCustomActionList {
  COMANDOS_CLASS(TActionManager, TCustomActionList)
 public:
  explicit TActionManager(TComponent* owner);
  ~TActionManager() override;

  TActionBars& ActionBars() { return *actionBars_; }
  const TActionBars& ActionBars() const { return *actionBars_; }
  // The layout file, relative to the current directory.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& v) { fileName_ = v; }
  // Lines "usage count=sessions", in order; TPrioritySchedule::DefaultLines() at first.
  TStrings& PrioritySchedule() { return prioritySchedule_; }
  const TStrings& PrioritySchedule() const { return prioritySchedule_; }
  // The same lines as numbers, for lookup; follows every change of PrioritySchedule.
  const TPrioritySchedule& Schedule() const { return schedule_; }
  // The style the bars are drawn in: "XP Style", or empty for none given. Any other name
  // throws EInvalidOperation: it names no style there is.
  const std::string& StyleName() const { return styleName_; }
  void SetStyleName(const std::string& v);

  // For every entry that has a bar, in entry order: the bar drops its controls, takes the
  // entry's Color unless it is clDefault, and makes one control per item, in item order.
  void BuildBars();
  // Every bar drops its colour map and takes a fresh one made from the desktop's colours.
  void ResetColorMaps();
  // The bars naming this manager as theirs, menus included, in the order they did so.
  const std::vector<TCustomActionBar*>& Bars() const { return bars_; }

  // The two ways a bar runs an item's command. A menu item: its use is recorded, the
  // "MenuCommand" sound plays, then the command executes. A toolbar button: when its command is
  // available its use is recorded, then the command executes.
  void ExecuteMenuItem(TActionClientItem& item);
  void ExecuteButton(TActionClientItem& item);

  std::function<void(TActionClientItem& item)> OnRecordUse;
  std::function<bool(const TActionClientItem& item)> OnIsDormant;
  // The entry at index of the designed copy of the layout; nullptr (or no hook) when there is
  // no designed copy.
  std::function<const TActionBarItem*(int index)> OnDesignedEntry;
  // Replaces the entry at index by the designed copy's and rebuilds its bar.
  std::function<void(int index)> OnRestoreEntry;

  // The layout file: read when loading finishes, written at shutdown, with the designed copy.
  TLayoutFile& LayoutFile() { return *layoutFile_; }

  // The layout tells its changes here; they go on to every bar.
  void LayoutChanged(const TLayoutChange& change);

  void Loaded() override;

 protected:
  // The finish-loading step, once the window description is read and its references are
  // resolved: the layout file, if there is one, replaces the designed layout, the bars are built
  // from the layout (BuildBars), one more session is counted, and every bar gets a fresh colour
  // map (TLayoutFile::Load).
  virtual void LoadLayout();

 private:
  friend class TCustomActionBar;
  void AddBar(TCustomActionBar* bar);
  void RemoveBar(TCustomActionBar* bar);

  std::string fileName_;
  std::unique_ptr<TActionBars> actionBars_;
  TStrings prioritySchedule_;
  TPrioritySchedule schedule_;
  std::string styleName_;
  std::vector<TCustomActionBar*> bars_;
  std::unique_ptr<TLayoutFile> layoutFile_;
};
