#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Registration.h"
#include "platform/wm/ControlTypes.h"
#include "platform/wm/MessageBox.h"

class TActionBarItem;
class TActionBars;
class TActionManager;

// The layout file of a command manager ("Actions.conf", its FileName, relative to the current
// directory): one component stream of the manager's stored properties. It is read when the
// manager finishes loading, in place of the designed layout, and written once at shutdown.
// Reading keeps a copy of the layout as designed, which an entry can be reset from.
class TLayoutFile {
 public:
  // A file larger than this is damaged: a layout takes a few kilobytes, one of a hundred
  // thousand items a few megabytes.
  static constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

  // How the layout file asks and tells the user.
  using MessageBoxFunction =
      std::function<TModalResult(const std::string& text, const std::string& caption,
                                 TMsgDlgType type, TMsgDlgButtons buttons)>;

  explicit TLayoutFile(TActionManager& manager);
  ~TLayoutFile();
  TLayoutFile(const TLayoutFile&) = delete;
  TLayoutFile& operator=(const TLayoutFile&) = delete;

  // The manager's finish-loading step, run once: reads the file when FileName names one that
  // exists, else builds the bars from the designed layout; counts one more session; gives every
  // bar a fresh colour map; and arranges the write at shutdown.
  void Load();

  // Reads the file into the manager and builds the bars. Items that name a command the window
  // does not have are left out. A file that cannot be read, one that moves or doubles a bar, or
  // one too large to be written back leaves the designed layout in place, and the user is asked
  // whether to delete it; the properties read before the failure keep the values read.
  // The layout then goes back to the file it was read from at shutdown, or beside it when the
  // file names another FileName that is a plain file name; any other FileName it names is not
  // taken.
  void ReadLayoutFile(const std::string& fileName);
  // Writes the manager's stored properties to the file, replacing it only once the whole of it
  // is safely on disk; "Unable to save settings" when that fails or the file is not a regular
  // file the user may write.
  void WriteLayoutFile(const std::string& fileName);

  // The layout as designed, kept from the moment a read was attempted; nullptr before.
  const TActionBars* DesignedCopy() const { return designed_.get(); }
  // The designed copy's entry at index; nullptr when there is none.
  const TActionBarItem* DesignedEntry(int index) const;
  // Replaces the entry at index by the designed copy's (items and settings), keeping the bar it
  // is attached to, and rebuilds that bar. Nothing without a designed copy or such an entry.
  void RestoreEntry(int index);

  // Tests answer in place of the user: box gets what a message box would show, for every
  // layout file from now on. An empty function brings the message box back.
  static void SetMessageBox(MessageBoxFunction box);

 private:
  void WriteAtShutdown();
  // Decides where the layout read from readFrom is saved, and which FileName is kept.
  void KeepFileName(const std::string& readFrom);

  TActionManager& manager_;
  std::unique_ptr<TActionBars> designed_;
  // The full name the layout read from a file is saved to, while FileName is saveName_; empty
  // when no file was read.
  std::string savePath_;
  std::string saveName_;
  bool loaded_ = false;
  bool written_ = false;
  Registration shutdownHook_;
};
