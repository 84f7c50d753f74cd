/*
 * Answers AT-SPI text queries and edits for the TCustomEdit fields of the accessible tree.
 * AddTextInterfaces registers two handler tables with sd-bus; for a call, Find turns the object
 * path into a field, and the handler then reads its arguments, works on that field and replies.
 * Nothing but the tables is kept here: text, caret and selection are asked of the field anew for
 * each call. Callers' offsets pass through Clamp or PieceAt before they reach the field. The
 * library's functions are reached through Sd(), so LoadSdBus must have succeeded before
 * AddTextInterfaces is called.
 */
#include "platform/a11y/AtspiText.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/a11y/AccessibleTree.h"
#include "platform/a11y/Atspi.h"
#include "platform/a11y/SdBus.h"
#include "platform/controls/CustomEdit.h"
#include "platform/core/Utf8.h"

namespace a11y {

namespace {

// The field a call is for travels as the "found" pointer: it is looked up for each call.
TCustomEdit& Edit(void* found) {
  // Find stored a TCustomEdit*, and a void* may only be cast back to the type it came from; the
  // two must change together.
  return *static_cast<TCustomEdit*>(found);
}

// Decides for sd-bus whether the object at path has the interface: 1 with found set, or 0, and
// then the library goes on as if the interface were not there. userdata is the tree that
// AddTextInterfaces passed.
int Find(sd_bus*, const char* path, const char* interface, void* userdata, void** found,
         sd_bus_error*) {
  std::uint32_t id = 0;
  if (!IdOfPath(path, id)) return 0;
  // A null from ControlOf stays null through the cast, so an id without a control and a control
  // that is no text field both end in the same 0.
  auto* edit = dynamic_cast<TCustomEdit*>(static_cast<AccessibleTree*>(userdata)->ControlOf(id));
  if (!edit) return 0;
  *found = edit;
  return 1;
}

// An offset clamped to the text; -1 (and anything past the end) is the end, as AT-SPI has it.
int Clamp(const TCustomEdit& e, int offset) {
  // With a length of 5, an offset of 3 stays 3, while -1 and 9 both become 5.
  const int length = e.TextLength();
  return offset < 0 || offset > length ? length : offset;
}

// The piece of text around offset of a granularity: 0 a character, 1 a word, anything larger
// (sentence, line, paragraph) the whole single line.
std::pair<int, int> PieceAt(const TCustomEdit& e, int offset, std::uint32_t granularity) {
  const int length = e.TextLength();
  // A negative offset goes to the start here, not to the end as in Clamp. With a length of 5 and
  // granularity 0, -1 gives {0, 1} and 5 gives the empty piece {5, 5}.
  offset = std::clamp(offset, 0, length);
  if (granularity == 0) return {offset, std::min(offset + 1, length)};
  if (granularity == 1) return e.WordAt(offset);
  return {0, length};
}

// AT-SPI's older boundary kinds as granularities: characters, word starts and ends, then the
// kinds that span the whole line.
std::uint32_t GranularityOfBoundary(std::uint32_t boundary) {
  // Boundaries 1 and 2 both become granularity 1; 3 and up become 3, which PieceAt answers with
  // the whole line.
  return boundary == 0 ? 0 : boundary <= 2 ? 1 : 3;
}

// Replies with the piece's text and its start and end. The string from TextRange is a temporary
// that lives until the call has returned, long enough for the library to copy it into the reply.
int ReplyPiece(sd_bus_message* m, const TCustomEdit& e, std::pair<int, int> piece) {
  return Sd().sd_bus_reply_method_return(m, "sii", e.TextRange(piece.first, piece.second).c_str(),
                                         piece.first, piece.second);
}

// Text: properties.
int GetCharacterCount(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                      void* found, sd_bus_error*) {
  // A property getter appends its value to a reply the library has already begun and will send
  // itself, unlike the method handlers, which send their own.
  return Sd().sd_bus_message_append(reply, "i", Edit(found).TextLength());
}
int GetCaretOffset(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                   void* found, sd_bus_error*) {
  return Sd().sd_bus_message_append(reply, "i", Edit(found).Caret());
}

// Text: methods.
int GetText(sd_bus_message* m, void* found, sd_bus_error*) {
  int start = 0, end = 0;
  // A negative result is handed back to sd-bus, which answers the caller with an error; the
  // handlers below do the same, before they touch the field.
  const int r = Sd().sd_bus_message_read(m, "ii", &start, &end);
  if (r < 0) return r;
  const TCustomEdit& e = Edit(found);
  // An end of -1 reads to the end of the text: 0 and -1 with a length of 5 ask for the range 0 to
  // 5.
  return Sd().sd_bus_reply_method_return(m, "s",
                                         e.TextRange(Clamp(e, start), Clamp(e, end)).c_str());
}
int SetCaretOffset(sd_bus_message* m, void* found, sd_bus_error*) {
  int offset = 0;
  const int r = Sd().sd_bus_message_read(m, "i", &offset);
  if (r < 0) return r;
  TCustomEdit& e = Edit(found);
  e.SetSelStart(Clamp(e, offset));
  return Sd().sd_bus_reply_method_return(m, "b", 1);
}
int GetStringAtOffset(sd_bus_message* m, void* found, sd_bus_error*) {
  int offset = 0;
  std::uint32_t granularity = 0;
  const int r = Sd().sd_bus_message_read(m, "iu", &offset, &granularity);
  if (r < 0) return r;
  return ReplyPiece(m, Edit(found), PieceAt(Edit(found), offset, granularity));
}
// At, before or after offset: the piece that holds it, or the one before or after that.
template <int Step>
int GetTextNear(sd_bus_message* m, void* found, sd_bus_error*) {
  int offset = 0;
  std::uint32_t boundary = 0;
  // Same argument types as GetStringAtOffset, but the second number is a boundary kind and must go
  // through GranularityOfBoundary before PieceAt can use it.
  const int r = Sd().sd_bus_message_read(m, "iu", &offset, &boundary);
  if (r < 0) return r;
  const TCustomEdit& e = Edit(found);
  const std::uint32_t granularity = GranularityOfBoundary(boundary);
  std::pair<int, int> piece = PieceAt(e, offset, granularity);
  // The position just before the piece lies in its predecessor. By characters, offset 2 gives {2,
  // 3}, so position 1 is looked up and gives {1, 2}. A piece that starts at 0 has nothing before
  // it and yields the empty {0, 0}, as the whole line does.
  if constexpr (Step < 0)
    piece = piece.first > 0 ? PieceAt(e, piece.first - 1, granularity)
                            : std::pair{piece.first, piece.first};
  // The end of a piece is exclusive, so it is already the first position of what follows: {2, 3}
  // leads to 3 and {3, 4}. At the end of the text the answer is an empty piece there.
  if constexpr (Step > 0)
    piece = piece.second < e.TextLength() ? PieceAt(e, piece.second, granularity)
                                          : std::pair{piece.second, piece.second};
  return ReplyPiece(m, e, piece);
}
int GetCharacterAtOffset(sd_bus_message* m, void* found, sd_bus_error*) {
  int offset = 0;
  const int r = Sd().sd_bus_message_read(m, "i", &offset);
  if (r < 0) return r;
  const TCustomEdit& e = Edit(found);
  // Clamped first, so that the next offset is never past what an int holds.
  const int at = Clamp(e, offset);
  const std::string one = e.TextRange(at, at + 1);
  std::size_t pos = 0;
  // An empty piece has no character to decode and is answered with 0.
  const char32_t c = one.empty() ? 0 : core::DecodeUtf8(one, pos);
  return Sd().sd_bus_reply_method_return(m, "i", static_cast<std::int32_t>(c));
}
// The arguments are not read, since the answer is empty whatever attribute is asked for.
int GetAttributeValue(sd_bus_message* m, void*, sd_bus_error*) {
  return Sd().sd_bus_reply_method_return(m, "s", "");
}
// One run of plain text: the field has no attributes of its own.
int GetAttributes(sd_bus_message* m, void* found, sd_bus_error*) {
  // The first 0 is the number of entries in the a{ss} dictionary, so no strings follow it; the
  // other two values are the run's start and end, here the whole text.
  return Sd().sd_bus_reply_method_return(m, "a{ss}ii", 0, 0, Edit(found).TextLength());
}
// Serves both GetDefaultAttributes and GetDefaultAttributeSet, whose replies have the same form: a
// dictionary of 0 entries.
int GetDefaultAttributes(sd_bus_message* m, void*, sd_bus_error*) {
  return Sd().sd_bus_reply_method_return(m, "a{ss}", 0);
}
int ReplyExtents(sd_bus_message* m, const TCustomEdit& e, int from, int to,
                 std::uint32_t coordType) {
  // The reply carries left, top, width and height, not the right and bottom edges.
  const gfx::Rect r = ToCoordinates(e, e.RangeRect(from, to), coordType);
  return Sd().sd_bus_reply_method_return(m, "iiii", r.left, r.top, r.Width(), r.Height());
}
int GetCharacterExtents(sd_bus_message* m, void* found, sd_bus_error*) {
  int offset = 0;
  std::uint32_t coordType = 0;
  const int r = Sd().sd_bus_message_read(m, "iu", &offset, &coordType);
  if (r < 0) return r;
  const TCustomEdit& e = Edit(found);
  offset = Clamp(e, offset);
  // With a length of 5, offset 2 measures 2 to 3, while 5 or -1 measures the empty range 5 to 5
  // rather than reaching past the text.
  return ReplyExtents(m, e, offset, std::min(offset + 1, e.TextLength()), coordType);
}
int GetRangeExtents(sd_bus_message* m, void* found, sd_bus_error*) {
  int start = 0, end = 0;
  std::uint32_t coordType = 0;
  const int r = Sd().sd_bus_message_read(m, "iiu", &start, &end, &coordType);
  if (r < 0) return r;
  const TCustomEdit& e = Edit(found);
  return ReplyExtents(m, e, Clamp(e, start), Clamp(e, end), coordType);
}
int GetOffsetAtPoint(sd_bus_message* m, void* found, sd_bus_error*) {
  int x = 0, y = 0;
  std::uint32_t coordType = 0;
  const int r = Sd().sd_bus_message_read(m, "iiu", &x, &y, &coordType);
  if (r < 0) return r;
  const TCustomEdit& e = Edit(found);
  // Tested where the caller's point lies, so that a point far away is never moved by the
  // field's origin, which could take it past what an int holds.
  const gfx::Rect field = ToCoordinates(e, {0, 0, e.Width(), e.Height()}, coordType);
  // A point outside the field is answered with -1, which cannot be mistaken for a position in the
  // text.
  if (!field.Contains({x, y})) return Sd().sd_bus_reply_method_return(m, "i", -1);
  // Only x is used: the field has a single line, so y has done its part in the test above.
  return Sd().sd_bus_reply_method_return(m, "i",
                                         e.PositionAt(FromCoordinates(e, {x, y}, coordType).x));
}
int GetNSelections(sd_bus_message* m, void* found, sd_bus_error*) {
  // A selection of length 0 is just a caret and does not count.
  return Sd().sd_bus_reply_method_return(m, "i", Edit(found).SelLength() > 0 ? 1 : 0);
}
int GetSelection(sd_bus_message* m, void* found, sd_bus_error*) {
  int index = 0;
  const int r = Sd().sd_bus_message_read(m, "i", &index);
  if (r < 0) return r;
  const TCustomEdit& e = Edit(found);
  // The reply has no room for "none", so another index or an empty selection is answered with 0,
  // 0.
  if (index != 0 || e.SelLength() == 0) return Sd().sd_bus_reply_method_return(m, "ii", 0, 0);
  // AT-SPI wants an end, the field keeps a length: start 2 with length 3 is sent as 2, 5.
  return Sd().sd_bus_reply_method_return(m, "ii", e.SelStart(), e.SelStart() + e.SelLength());
}
// Selects between two offsets given in either order. Both are clamped before they are compared,
// since -1 means the end: with a length of 10, 7 and 3 give start 3 and length 4, while 2 and -1
// give start 2 and length 8. The start is set first, as the length counts from it.
void Select(TCustomEdit& e, int start, int end) {
  start = Clamp(e, start);
  end = Clamp(e, end);
  e.SetSelStart(std::min(start, end));
  e.SetSelLength(std::max(start, end) - std::min(start, end));
}
// The field has one selection: adding one replaces it, and it is the only one to set or remove.
int AddSelection(sd_bus_message* m, void* found, sd_bus_error*) {
  int start = 0, end = 0;
  const int r = Sd().sd_bus_message_read(m, "ii", &start, &end);
  if (r < 0) return r;
  Select(Edit(found), start, end);
  return Sd().sd_bus_reply_method_return(m, "b", 1);
}
int SetSelection(sd_bus_message* m, void* found, sd_bus_error*) {
  int index = 0, start = 0, end = 0;
  const int r = Sd().sd_bus_message_read(m, "iii", &index, &start, &end);
  if (r < 0) return r;
  // Index 0 is the one selection there is; another index is refused and the selection left as it
  // was.
  if (index != 0) return Sd().sd_bus_reply_method_return(m, "b", 0);
  Select(Edit(found), start, end);
  return Sd().sd_bus_reply_method_return(m, "b", 1);
}
int RemoveSelection(sd_bus_message* m, void* found, sd_bus_error*) {
  int index = 0;
  const int r = Sd().sd_bus_message_read(m, "i", &index);
  if (r < 0) return r;
  TCustomEdit& e = Edit(found);
  if (index != 0 || e.SelLength() == 0) return Sd().sd_bus_reply_method_return(m, "b", 0);
  // Passing the caret's own position leaves it as the place where the selection collapses,
  // whichever end of the selection it was at.
  e.SetSelStart(e.Caret());
  return Sd().sd_bus_reply_method_return(m, "b", 1);
}

// EditableText: each edit goes through what the keys and the edit menu use, so that the limits,
// read-only, undo and OnChange hold as they do for the user.
int ReplyEdited(sd_bus_message* m, const TCustomEdit& e, const std::string& before) {
  // Tells success by comparing the text, so callers must copy it before they edit. An edit that
  // was refused and one that put back the same text both reply 0.
  return Sd().sd_bus_reply_method_return(m, "b", e.Text() != before ? 1 : 0);
}
int SetTextContents(sd_bus_message* m, void* found, sd_bus_error*) {
  // The string read into this belongs to the message and is not freed here; it stays valid while
  // the handler runs.
  const char* text = nullptr;
  const int r = Sd().sd_bus_message_read(m, "s", &text);
  if (r < 0) return r;
  TCustomEdit& e = Edit(found);
  if (!e.ReadOnly()) {
    // With everything selected, SetSelText replaces the whole text instead of inserting into it.
    e.SelectAll();
    e.SetSelText(text);
  }
  // Success here means that the field now holds exactly the text asked for, not that it changed:
  // setting "abc" over "abc" replies 1, and a text the field shortened replies 0.
  return Sd().sd_bus_reply_method_return(m, "b", !e.ReadOnly() && e.Text() == text ? 1 : 0);
}
int InsertText(sd_bus_message* m, void* found, sd_bus_error*) {
  int position = 0, length = 0;
  const char* text = nullptr;
  const int r = Sd().sd_bus_message_read(m, "isi", &position, &text, &length);
  if (r < 0) return r;
  TCustomEdit& e = Edit(found);
  const std::string before = e.Text();
  if (!e.ReadOnly()) {
    // The insertion goes in at the caret, so it is placed first; a position of -1 appends.
    e.SetSelStart(Clamp(e, position));
    e.SetSelText(text);
  }
  return ReplyEdited(m, e, before);
}
int CopyText(sd_bus_message* m, void* found, sd_bus_error*) {
  int start = 0, end = 0;
  const int r = Sd().sd_bus_message_read(m, "ii", &start, &end);
  if (r < 0) return r;
  TCustomEdit& e = Edit(found);
  // CopyToClipboard takes no range, so the range has to become the selection first. ReadOnly is
  // not asked, because copying leaves the text alone.
  Select(e, start, end);
  e.CopyToClipboard();
  return Sd().sd_bus_reply_method_return(m, "");
}
// Runs a field operation that works on the selection over a range of the caller's. The operation
// is a template argument because sd-bus takes a plain function with no place for an extra value;
// each use in the table becomes a handler of its own. On a read-only field not even the selection
// moves.
template <void (TCustomEdit::*Operation)()>
int EditRange(sd_bus_message* m, void* found, sd_bus_error*) {
  int start = 0, end = 0;
  const int r = Sd().sd_bus_message_read(m, "ii", &start, &end);
  if (r < 0) return r;
  TCustomEdit& e = Edit(found);
  const std::string before = e.Text();
  if (!e.ReadOnly()) {
    Select(e, start, end);
    (e.*Operation)();
  }
  return ReplyEdited(m, e, before);
}
int PasteText(sd_bus_message* m, void* found, sd_bus_error*) {
  int position = 0;
  const int r = Sd().sd_bus_message_read(m, "i", &position);
  if (r < 0) return r;
  TCustomEdit& e = Edit(found);
  const std::string before = e.Text();
  if (!e.ReadOnly()) {
    e.SetSelStart(Clamp(e, position));
    // The back end waits a bounded time for another owner of the clipboard.
    e.PasteFromClipboard();
  }
  return ReplyEdited(m, e, before);
}

// Made at their first use, once the library is loaded (VtableStart).
const sd_bus_vtable* TextVtable() {
  // Static because sd-bus keeps a pointer to the table and does not copy it. It is also built just
  // once, so a first call before LoadSdBus would fix a null format reference in it for good. The
  // signatures in each row must match what its handler reads and replies.
  static const sd_bus_vtable vtable[] = {
      VtableStart(),
      SD_BUS_PROPERTY("CharacterCount", "i", GetCharacterCount, 0, 0),
      SD_BUS_PROPERTY("CaretOffset", "i", GetCaretOffset, 0, 0),
      SD_BUS_METHOD("GetStringAtOffset", "iu", "sii", GetStringAtOffset, 0),
      SD_BUS_METHOD("GetText", "ii", "s", GetText, 0),
      SD_BUS_METHOD("SetCaretOffset", "i", "b", SetCaretOffset, 0),
      SD_BUS_METHOD("GetTextBeforeOffset", "iu", "sii", GetTextNear<-1>, 0),
      SD_BUS_METHOD("GetTextAtOffset", "iu", "sii", GetTextNear<0>, 0),
      SD_BUS_METHOD("GetTextAfterOffset", "iu", "sii", GetTextNear<1>, 0),
      SD_BUS_METHOD("GetCharacterAtOffset", "i", "i", GetCharacterAtOffset, 0),
      SD_BUS_METHOD("GetAttributeValue", "is", "s", GetAttributeValue, 0),
      SD_BUS_METHOD("GetAttributes", "i", "a{ss}ii", GetAttributes, 0),
      SD_BUS_METHOD("GetDefaultAttributes", "", "a{ss}", GetDefaultAttributes, 0),
      SD_BUS_METHOD("GetDefaultAttributeSet", "", "a{ss}", GetDefaultAttributes, 0),
      SD_BUS_METHOD("GetCharacterExtents", "iu", "iiii", GetCharacterExtents, 0),
      SD_BUS_METHOD("GetOffsetAtPoint", "iiu", "i", GetOffsetAtPoint, 0),
      SD_BUS_METHOD("GetNSelections", "", "i", GetNSelections, 0),
      SD_BUS_METHOD("GetSelection", "i", "ii", GetSelection, 0),
      SD_BUS_METHOD("AddSelection", "ii", "b", AddSelection, 0),
      SD_BUS_METHOD("RemoveSelection", "i", "b", RemoveSelection, 0),
      SD_BUS_METHOD("SetSelection", "iii", "b", SetSelection, 0),
      SD_BUS_METHOD("GetRangeExtents", "iiu", "iiii", GetRangeExtents, 0),
      SD_BUS_VTABLE_END};
  return vtable;
}

// CutText and DeleteText share EditRange and differ only in the operation: the first takes the
// range to the clipboard, the second just clears it.
const sd_bus_vtable* EditableTextVtable() {
  static const sd_bus_vtable vtable[] = {
      VtableStart(),
      SD_BUS_METHOD("SetTextContents", "s", "b", SetTextContents, 0),
      SD_BUS_METHOD("InsertText", "isi", "b", InsertText, 0),
      SD_BUS_METHOD("CopyText", "ii", "", CopyText, 0),
      SD_BUS_METHOD("CutText", "ii", "b", EditRange<&TCustomEdit::CutToClipboard>, 0),
      SD_BUS_METHOD("DeleteText", "ii", "b", EditRange<&TCustomEdit::ClearSelection>, 0),
      SD_BUS_METHOD("PasteText", "i", "b", PasteText, 0),
      SD_BUS_VTABLE_END};
  return vtable;
}

}  // namespace

bool AddTextInterfaces(sd_bus* bus, AccessibleTree& tree, std::vector<sd_bus_slot*>& slots) {
  const std::pair<const char*, const sd_bus_vtable*> interfaces[] = {
      {kTextInterface, TextVtable()}, {kEditableTextInterface, EditableTextVtable()}};
  // A fallback table serves the object paths below kPathPrefix, so controls that come and go need
  // no registration of their own; Find settles each call. The library keeps &tree for that, so the
  // tree must outlive the slots.
  for (const auto& [name, vtable] : interfaces) {
    sd_bus_slot* slot = nullptr;
    // If the second interface is refused, the slot of the first is already in slots and remains
    // the caller's to release.
    if (Sd().sd_bus_add_fallback_vtable(bus, &slot, kPathPrefix, name, vtable, Find, &tree) < 0)
      return false;
    slots.push_back(slot);
  }
  return true;
}

}  // namespace a11y
