#include "layout/LayoutFile.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string_view>
#include <vector>

#include "layout/ActionBars.h"
#include "layout/ActionManager.h"
#include "layout/CustomActionBar.h"
#include "layout/SafeFile.h"
#include "platform/core/Exception.h"
#include "platform/core/Names.h"
#include "platform/core/Utf8.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/wm/Application.h"

namespace {

// Copies an entry's settings and items, but not its bar: an entry and its bar belong to each
// other, so copying the bar as well would take it away from the entry that has it.
void CopyEntry(const TActionBarItem& from, TActionBarItem& to) {
  // Item lists are made on first access, also to be read.
  auto& source = const_cast<TActionBarItem&>(from);
  to.SetChangesAllowed(from.ChangesAllowed());
  to.SetColor(from.Color());
  to.ContextItems().Assign(source.ContextItems());
  to.Background().Assign(from.Background());
  to.SetBackgroundLayout(from.BackgroundLayout());
  to.Items().Assign(source.Items());
  to.SetTag(from.Tag());
  to.SetVisible(from.Visible());
  to.SetAutoSize(from.AutoSize());
  to.SetGlyphLayout(from.GlyphLayout());
}

// The value read for the property name of a record: the last one stored, as reading takes it;
// nullptr when there is none.
const stream::Value* StoredValue(const std::vector<stream::Property>& record,
                                 std::string_view name) {
  const stream::Value* value = nullptr;
  for (const stream::Property& p : record)
    if (SameName(p.name, name)) value = &p.value;
  return value;
}

void RemoveItemsOfMissingCommands(const std::vector<stream::Property>& record,
                                  TActionClient& client);

// An item whose record names a command the window does not have (any longer) was read as an
// item of no command, most often of no caption either, that does nothing: it goes, as the items
// of a destroyed command do. records are the item records list was read from, one for one.
void RemoveItemsOfMissingCommands(const stream::Value& records, TActionClients& list) {
  if (records.kind != stream::ValueKind::Collection) return;
  const int count = std::min(static_cast<int>(records.items.size()), list.Count());
  for (int i = count; i-- > 0;) {
    const std::vector<stream::Property>& record = records.items[i].properties;
    const stream::Value* action = StoredValue(record, "Action");
    TActionClientItem& item = *list.ActionClients(i);
    if (action && action->kind == stream::ValueKind::Ident && !item.Action())
      list.Delete(i);
    else
      RemoveItemsOfMissingCommands(record, item);
  }
}

void RemoveItemsOfMissingCommands(const std::vector<stream::Property>& record,
                                  TActionClient& client) {
  if (const stream::Value* items = StoredValue(record, "Items"))
    RemoveItemsOfMissingCommands(*items, client.Items());
  if (const stream::Value* items = StoredValue(record, "ContextItems"))
    RemoveItemsOfMissingCommands(*items, client.ContextItems());
}

// The same for the whole layout read from object.
void RemoveItemsOfMissingCommands(const stream::Object& object, TActionManager& manager) {
  const stream::Value* entries = StoredValue(object.properties, "ActionBars");
  if (!entries || entries->kind != stream::ValueKind::Collection) return;
  TActionBars& bars = manager.ActionBars();
  const int count = std::min(static_cast<int>(entries->items.size()), bars.Count());
  for (int i = 0; i < count; ++i)
    RemoveItemsOfMissingCommands(entries->items[i].properties, *bars.ActionBars(i));
}

bool FileExists(const std::string& name) {
  std::error_code error;
  return std::filesystem::exists(name, error);
}

// Whether a FileName read from a layout file may name the next save: a plain file name, which
// stays in the directory the file was read from. Anything else (a path, "." or "..", control
// characters, more than a file system holds) would let a planted file send the save anywhere.
bool IsPlainFileName(std::string_view name) {
  constexpr std::size_t kMaxNameBytes = 255;
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == ".." ||
      !core::IsValidUtf8(name))
    return false;
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t c = core::DecodeUtf8(name, pos);
    if (c == '/' || c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  }
  return true;
}

// A reference to bar as a layout file names it.
bool Names(std::string_view reference, const TCustomActionBar& bar) {
  const TComponent* owner = bar.Owner();
  return owner ? SameName(reference, owner->Name() + "." + bar.Name())
               : SameName(reference, bar.Name());
}

// Whether the layout read keeps each bar with its own entry: every bar the design attaches is
// still attached to the entry at its designed position, and no two entries of the file name
// one bar. A file that moves a bar to another entry or names it twice leaves a bar empty or
// showing another's items (a menu bar of toolbar buttons).
bool KeepsTheBars(const stream::Object& object, const TActionManager& manager,
                  const std::vector<TCustomActionBar*>& designedBars) {
  const TActionBars& bars = manager.ActionBars();
  for (std::size_t i = 0; i < designedBars.size(); ++i) {
    const int index = static_cast<int>(i);
    if (designedBars[i] &&
        (index >= bars.Count() || bars.ActionBars(index)->ActionBar() != designedBars[i]))
      return false;
  }
  // Attaching a bar takes it from the entry that had it, so a bar named twice shows only in
  // what the file says.
  const stream::Value* entries = StoredValue(object.properties, "ActionBars");
  if (!entries || entries->kind != stream::ValueKind::Collection) return true;
  const std::vector<TCustomActionBar*>& known = manager.Bars();
  std::vector<int> namings(known.size());
  for (const stream::CollectionItem& entry : entries->items) {
    const stream::Value* bar = StoredValue(entry.properties, "ActionBar");
    if (!bar || bar->kind != stream::ValueKind::Ident) continue;
    for (std::size_t b = 0; b < known.size(); ++b)
      if (Names(bar->text, *known[b]) && ++namings[b] > 1) return false;
  }
  return true;
}

// What a save writes, given to the sink as the manager is walked: a layout's tree would take
// many times the room of its stream.
std::function<void(stream::ObjectSink&)> LayoutProducer(TActionManager& manager) {
  return [&manager](stream::ObjectSink& sink) { stream::WriteComponent(manager, sink); };
}

// Whether the layout read can be written and read again. A file within the reader's bounds may
// take more room written back: command items whose glyph and shortcut it left out, text in the
// single-byte code page, which goes back in UTF-16. Such a file is refused now, not at the end
// of the run, when refusing it would cost the layout of the whole run. Only counted: the bytes
// themselves are made again at shutdown, from the layout as it is then.
bool FitsWrittenBack(TActionManager& manager) {
  try {
    return stream::BinarySize(LayoutProducer(manager)) <= TLayoutFile::kMaxFileSize;
  } catch (const EWriteError&) {
    return false;
  }
}

// Reads the layout file into manager; false, whatever went wrong, when it cannot be read as a
// layout. The properties read before the failure keep the values read.
bool ReadInto(TActionManager& manager, const std::string& fileName,
              const std::vector<TCustomActionBar*>& designedBars) {
  const std::string designedStyle = manager.StyleName();
  bool read = false;
  try {
    const std::vector<std::uint8_t> data = ReadWholeFile(fileName, TLayoutFile::kMaxFileSize);
    stream::Object object;
    try {
      stream::ReadBinaryInto(data, object);
    } catch (const EReadError&) {
      // A file cut short keeps what came before the cut, like one with a property not known.
      object.children.clear();
      stream::ReadComponent(object, manager);
      throw;
    }
    // The manager writes only components it owns, and it owns none.
    if (!object.children.empty()) throw EReadError("The layout file holds components");
    const bool everyReferenceSet = stream::ReadComponent(object, manager);
    // A file without the style there is cannot take it away.
    if (manager.StyleName() == designedStyle && KeepsTheBars(object, manager, designedBars)) {
      // Only an item whose command was not found has one missing: with every reference set, a
      // large layout is spared a walk over its items and their records once more.
      if (!everyReferenceSet) RemoveItemsOfMissingCommands(object, manager);
      read = FitsWrittenBack(manager);
    }
  } catch (const std::exception&) {
    // Whatever it was, the user hears the same: the file cannot be read, and may go.
  }
  if (!read) manager.SetStyleName(designedStyle);
  return read;
}

TLayoutFile::MessageBoxFunction& MessageBoxOverride() {
  static TLayoutFile::MessageBoxFunction box;
  return box;
}

TModalResult Ask(const std::string& text, const std::string& caption, TMsgDlgType type,
                 TMsgDlgButtons buttons) {
  if (const auto& box = MessageBoxOverride()) return box(text, caption, type, buttons);
  // Without the application object there is no one to ask: the file stays as it is.
  return Application ? MessageBox(text, caption, type, buttons) : mrNone;
}

}  // namespace

void TLayoutFile::SetMessageBox(MessageBoxFunction box) {
  MessageBoxOverride() = std::move(box);
}

TLayoutFile::TLayoutFile(TActionManager& manager) : manager_(manager) {}

TLayoutFile::~TLayoutFile() = default;

void TLayoutFile::Load() {
  // Reading the file finishes loading the manager once more, in the middle of this step.
  if (loaded_) return;
  loaded_ = true;
  // A copy: the file may name another FileName, which is then the one written at shutdown.
  const std::string fileName = manager_.FileName();
  if (!fileName.empty() && FileExists(fileName))
    ReadLayoutFile(fileName);
  else
    manager_.BuildBars();
  TActionBars& bars = manager_.ActionBars();
  if (bars.SessionCount() < INT_MAX) bars.SetSessionCount(bars.SessionCount() + 1);
  manager_.ResetColorMaps();
  if (Application && !shutdownHook_)
    shutdownHook_ = Application->AddShutdownHook([this] { WriteAtShutdown(); });
}

void TLayoutFile::ReadLayoutFile(const std::string& fileName) {
  TActionBars& bars = manager_.ActionBars();
  if (!designed_) {
    designed_ = std::make_unique<TActionBars>(nullptr);
    for (int i = 0; i < bars.Count(); ++i) CopyEntry(*bars.ActionBars(i), *designed_->Add());
  }
  // The designed entries' bars, to attach again should the read fail.
  std::vector<TCustomActionBar*> designedBars;
  for (int i = 0; i < bars.Count(); ++i) designedBars.push_back(bars.ActionBars(i)->ActionBar());
  const bool read = ReadInto(manager_, fileName, designedBars);
  KeepFileName(fileName);
  if (read) {
    manager_.BuildBars();
    return;
  }
  // What was read before the failure keeps its value; the entries are the designed ones.
  bars.BeginUpdate();
  bars.Clear();
  for (int i = 0; i < designed_->Count(); ++i) {
    TActionBarItem& entry = *bars.Add();
    CopyEntry(*designed_->ActionBars(i), entry);
    TCustomActionBar* bar = i < static_cast<int>(designedBars.size()) ? designedBars[i] : nullptr;
    if (bar && std::ranges::find(manager_.Bars(), bar) != manager_.Bars().end())
      entry.SetActionBar(bar);
  }
  bars.EndUpdate();
  manager_.BuildBars();
  const std::string text = "Error loading previously saved settings file: " + fileName +
                           "\rWould you like to delete it?";
  // A file that cannot be deleted does no harm: the write at shutdown replaces it.
  if (Ask(text, "Error", mtError, mbYesNo) == mrYes) ::unlink(fileName.c_str());
}

void TLayoutFile::KeepFileName(const std::string& readFrom) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(readFrom, error);
  const std::string named = manager_.FileName();
  if (named != readFrom && IsPlainFileName(named)) {
    savePath_ = (path.parent_path() / named).string();
  } else {
    manager_.SetFileName(readFrom);
    savePath_ = path.string();
  }
  if (error) savePath_.clear();
  saveName_ = manager_.FileName();
}

void TLayoutFile::WriteLayoutFile(const std::string& fileName) {
  // Gives the commands their own enabled states back if the customization dialog is open.
  manager_.SetState(asNormal);
  try {
    const std::string path = std::filesystem::absolute(fileName).string();
    // The writer refuses what the reader would; so must the size: a file the next start would
    // refuse would cost both layouts, the old file's and this run's.
    const std::vector<std::uint8_t> data = stream::WriteBinary(LayoutProducer(manager_));
    if (data.size() > kMaxFileSize) throw EWriteError("The layout is too large for its file");
    ReplaceFile(path, data);
  } catch (const std::exception&) {
    // The file as it was stays in place; the user hears of it once.
    Ask("Unable to save settings", Application ? Application->Title() : "", mtCustom, mbOK);
  }
}

const TActionBarItem* TLayoutFile::DesignedEntry(int index) const {
  if (!designed_ || index < 0 || index >= designed_->Count()) return nullptr;
  return designed_->ActionBars(index);
}

void TLayoutFile::RestoreEntry(int index) {
  const TActionBarItem* designed = DesignedEntry(index);
  TActionBars& bars = manager_.ActionBars();
  // A position the design does not have (a file with more entries) has nothing to go back to.
  if (!designed || index >= bars.Count()) return;
  TActionBarItem& entry = *bars.ActionBars(index);
  CopyEntry(*designed, entry);
  if (TCustomActionBar* bar = entry.ActionBar()) bar->RecreateControls();
}

void TLayoutFile::WriteAtShutdown() {
  // Once, and only at the end of a run that came to its end: never again, even after a failure.
  if (written_ || !Application || !Application->Terminated()) return;
  written_ = true;
  const std::string& fileName = manager_.FileName();
  if (fileName.empty()) return;
  // A layout read from a file goes back to where it came from.
  WriteLayoutFile(!savePath_.empty() && fileName == saveName_ ? savePath_ : fileName);
}
