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

// Reads the layout file into manager; false, whatever went wrong, when it cannot be read as a
// layout.
bool ReadInto(TActionManager& manager, const std::string& fileName) {
  const std::string designedStyle = manager.StyleName();
  try {
    const std::vector<std::uint8_t> data = ReadWholeFile(fileName, TLayoutFile::kMaxFileSize);
    const stream::Object object = stream::ReadBinary(data);
    // The manager writes only components it owns, and it owns none.
    if (!object.children.empty()) throw EReadError("The layout file holds components");
    stream::ReadComponent(object, manager);
    if (manager.StyleName() == designedStyle) {
      RemoveItemsOfMissingCommands(object, manager);
      return true;
    }
    // A file without the style there is cannot take it away.
    manager.SetStyleName(designedStyle);
    return false;
  } catch (const std::exception&) {
    // Whatever it was, the user hears the same: the file cannot be read, and may go.
    return false;
  }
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

TLayoutFile::~TLayoutFile() {
  if (shutdownHook_ && Application) Application->RemoveShutdownHook(shutdownHook_);
}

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
  if (ReadInto(manager_, fileName)) {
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

void TLayoutFile::WriteLayoutFile(const std::string& fileName) {
  // Gives the commands their own enabled states back if the customization dialog is open.
  manager_.SetState(asNormal);
  try {
    const std::string path = std::filesystem::absolute(fileName).string();
    const std::vector<std::uint8_t> data = stream::WriteBinary(stream::WriteComponent(manager_));
    // A layout beyond what the reader accepts (tens of thousands of items) would be refused at
    // the next start and replaced by the designed one: keep the old file rather than lose both.
    stream::ReadBinary(data);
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
  if (!manager_.FileName().empty()) WriteLayoutFile(manager_.FileName());
}
