/*
 * Works one X selection through a window: as owner it answers other clients' requests for text,
 * and as reader it fetches the text of another owner. HandleEvent is the entry for events; it
 * serves requests, moves large transfers on chunk by chunk and follows changes of owner. Calls
 * that need an answer wait in Await, which passes other clipboard events to the same HandleEvent,
 * so ownership and transfers can change during a wait. hasText_ is a cached estimate, kept up by
 * owner notices or by RefreshOwner, and changed_ records that it may have to be looked at again.
 */
#include "platform/backend/x11/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <utility>

#include "platform/backend/MonotonicClock.h"
#include "platform/backend/TextEncoding.h"

namespace backend {

namespace {

constexpr int kWaitMs = 1000;          // an owner that says nothing for this long has failed
constexpr int kTransferIdleMs = 5000;  // a reader that stops reading for this long has gone
constexpr int kMaxTransferMs = 10000;  // an owner that trickles its text is cut off
constexpr std::size_t kMaxTransfers = 8;
constexpr long kMaxTargets = 1024;
constexpr long kMaxMultiplePairs = 64;  // far more than any program asks for at once

}  // namespace

// One large text on its way to another client, found again by requestor and property together. It
// holds its own copy of the text, so a later SetText, Update or Release does not disturb a
// transfer already begun.
struct X11Clipboard::Transfer {
  Window requestor;
  Atom property;
  Atom type;
  std::string data;
  // Bytes already handed out; once it equals data.size(), only the closing empty chunk remains to
  // be sent.
  std::size_t offset = 0;
  std::uint64_t lastActivityMs = 0;
};

struct X11Clipboard::Property {
  Atom type = None;
  int format = 0;
  std::string bytes;  // format 8 data; for format 32 the first item in firstItem
  unsigned long firstItem = 0;
  // False when the property held more than the reader's limit, so that bytes is only its
  // beginning.
  bool complete = true;
};

X11Clipboard::X11Clipboard(Display* display, unsigned long window, const char* selection,
                           bool tracksOwners, const bool& connectionLost)
    : display_(display), window_(window), connectionLost_(connectionLost) {
  // Interned together to spare a round trip for each name. The assignments below go by position,
  // so a new name belongs at the end or the indexes must move with it.
  const char* names[] = {selection,
                         "TARGETS",
                         "UTF8_STRING",
                         "TEXT",
                         "text/plain;charset=utf-8",
                         "MULTIPLE",
                         "ATOM_PAIR",
                         "INCR",
                         "TIMESTAMP",
                         "CLIPBOARD_MANAGER",
                         "SAVE_TARGETS",
                         "COMANDOS_CLIPBOARD",
                         "COMANDOS_TARGETS",
                         "COMANDOS_TIMESTAMP"};
  Atom atoms[std::size(names)];
  XInternAtoms(display_, const_cast<char**>(names), std::size(names), False, atoms);
  selection_ = atoms[0];
  targets_ = atoms[1];
  utf8String_ = atoms[2];
  text_ = atoms[3];
  textPlainUtf8_ = atoms[4];
  multiple_ = atoms[5];
  atomPair_ = atoms[6];
  incr_ = atoms[7];
  timestamp_ = atoms[8];
  manager_ = atoms[9];
  saveTargets_ = atoms[10];
  dataProperty_ = atoms[11];
  targetsProperty_ = atoms[12];
  timeProperty_ = atoms[13];

  // Larger replies go incrementally; a quarter of the request limit leaves room for the
  // request's own header and keeps each chunk quick to pass.
  chunkSize_ = static_cast<std::size_t>(XMaxRequestSize(display_));

  if (!tracksOwners) return;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (XFixesQueryExtension(display_, &xfixesEventBase_, &errorBase) &&
      XFixesQueryVersion(display_, &major, &minor) && major >= 1) {
    XFixesSelectSelectionInput(display_, window_, selection_,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    xfixesEventBase_ = -1;
  }
  // XFixes reports only later changes, so an owner that is already there is asked about here. The
  // state found at the start does not count as a change, hence the reset of changed_ afterwards.
  const Window owner = XGetSelectionOwner(display_, selection_);
  if (owner != None) OwnerChanged(owner, CurrentTime);
  changed_ = false;
}

X11Clipboard::~X11Clipboard() = default;

void X11Clipboard::SetText(std::string utf8, unsigned long time) {
  ownText_ = std::move(utf8);
  if (connectionLost_) return;
  // A real server time is wanted even when the caller has none, because Serve compares requests
  // with it and Release gives the selection up with it.
  ownTime_ = time != 0 ? time : Timestamp();
  XSetSelectionOwner(display_, selection_, window_, ownTime_);
  // XSetSelectionOwner reports no result, and the server ignores a time older than the last change
  // of owner; only asking back tells whether we hold the selection.
  owned_ = XGetSelectionOwner(display_, selection_) == window_;
  hasText_ = owned_;
  changed_ = true;
}

// Replaces the text while we stay the owner: ownTime_ is kept, no request goes to the server and
// changed_ is not set. Returns false, leaving the text alone, when the selection is not ours.
bool X11Clipboard::Update(std::string utf8) {
  if (!owned_) return false;
  ownText_ = std::move(utf8);
  return true;
}

void X11Clipboard::Release() {
  if (!owned_) return;
  owned_ = false;
  ownText_.clear();
  hasText_ = false;
  changed_ = true;
  // At the time we took it: should someone have taken it since, it stays theirs.
  if (!connectionLost_) XSetSelectionOwner(display_, selection_, None, ownTime_);
}

// Returns our own text without asking the server when we own the selection. Otherwise it blocks in
// Await for the owner's answer, and gives nullopt for no owner, no answer or an unusable format.
std::optional<std::string> X11Clipboard::Text() {
  if (owned_) return ownText_;
  if (connectionLost_) return std::nullopt;
  if (XGetSelectionOwner(display_, selection_) == None) return std::nullopt;
  // Old programs know only Latin-1 STRING.
  for (Atom target : {utf8String_, static_cast<Atom>(XA_STRING)}) {
    // Clears what an earlier, abandoned request may have left, so that it is not read as this
    // answer.
    XDeleteProperty(display_, window_, dataProperty_);
    XConvertSelection(display_, selection_, target, dataProperty_, window_, CurrentTime);
    XEvent reply;
    const bool answered = Await(
        [this](const XEvent& e) {
          return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                 e.xselection.selection == selection_ &&
                 (e.xselection.property == dataProperty_ || e.xselection.property == None);
        },
        reply);
    // Silence ends the attempt, while a refusal (property None) moves on to the next target; a
    // dead owner thus costs one wait, not two.
    if (!answered) return std::nullopt;
    if (reply.xselection.property == None) continue;
    return Receive();
  }
  return std::nullopt;
}

std::optional<std::string> X11Clipboard::Receive() {
  Property property;
  if (!ReadProperty(dataProperty_, kMaxText, property)) return std::nullopt;
  if (property.type == incr_ && !ReceiveIncrementally(property)) return std::nullopt;
  if (property.format != 8) return std::nullopt;
  std::string text =
      property.type == XA_STRING ? Latin1ToUtf8(property.bytes) : CleanUtf8(property.bytes);
  // Converting can lengthen the text past the limit that the read kept to: a Latin-1 é is one byte
  // before and two after. So it is cut again, by TruncateUtf8 rather than at a bare byte count.
  text.resize(TruncateUtf8(text, kMaxText).size());
  return text;
}

bool X11Clipboard::ReceiveIncrementally(Property& out) {
  // Reading the INCR property deleted it, which tells the owner to send the first chunk.
  out = {};
  // Await limits the wait for each chunk; this limits them all together, so an owner sending a
  // little every 900 ms is still stopped after about ten seconds.
  const std::uint64_t giveUp = MonotonicMs() + kMaxTransferMs;
  for (;;) {
    XEvent event;
    const bool arrived = Await(
        [this](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == window_ &&
                 e.xproperty.atom == dataProperty_ && e.xproperty.state == PropertyNewValue;
        },
        event);
    if (!arrived || MonotonicMs() > giveUp) return false;
    Property chunk;
    // The limit shrinks by what has come already. It stays above zero, since the loop ends as soon
    // as kMaxText is reached. Reading also deletes the property, which asks the owner for the next
    // chunk.
    if (!ReadProperty(dataProperty_, kMaxText - out.bytes.size(), chunk)) return false;
    // The first chunk carries the real type of the text, which Receive needs to choose the
    // conversion; the announcement had only INCR.
    if (out.type == None) {
      out.type = chunk.type;
      out.format = chunk.format;
    }
    // An empty chunk is the owner's sign that the text is finished.
    if (chunk.bytes.empty()) return true;
    out.bytes += chunk.bytes;
    if (!chunk.complete || out.bytes.size() >= kMaxText) {
      // Cut here; the owner gives up on its own once we stop reading.
      XDeleteProperty(display_, window_, dataProperty_);
      return true;
    }
  }
}

// Reads a property of our own window and deletes it, returning false if the call fails or the
// property does not exist. At most maxBytes bytes of format 8 data are kept.
bool X11Clipboard::ReadProperty(unsigned long property, std::size_t maxBytes, Property& out) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long bytesAfter = 0;
  unsigned char* data = nullptr;
  // The server counts length in units of four bytes, so the limit is rounded up: 5 bytes ask for 2
  // units, which may bring 8 bytes, and the assignment below cuts them back to 5.
  const long maxLongs = static_cast<long>((maxBytes + 3) / 4);
  if (XGetWindowProperty(display_, window_, property, 0, maxLongs, True, AnyPropertyType, &type,
                         &format, &items, &bytesAfter, &data) != Success) {
    return false;
  }
  out.type = type;
  out.format = format;
  out.complete = bytesAfter == 0;
  if (format == 8) {
    out.bytes.assign(reinterpret_cast<const char*>(data), std::min<std::size_t>(items, maxBytes));
  } else if (format == 32 && items > 0) {
    // Xlib hands over 32-bit items as an array of long, even where long has 64 bits.
    out.firstItem = reinterpret_cast<const unsigned long*>(data)[0];
  }
  if (data) XFree(data);
  // The server deletes on reading only when nothing is left over, so a property read in part has
  // to be deleted here.
  if (!out.complete) XDeleteProperty(display_, window_, property);
  return type != None;
}

// Waits for the first clipboard event that satisfies wanted. The others it meets are handled on
// the way, so requests are still served and transfers go on. The deadline is fixed at the start
// and those events do not extend it. On false, out may hold an unrelated event.
bool X11Clipboard::Await(const std::function<bool(const XEvent&)>& wanted, XEvent& out) {
  const std::uint64_t deadline = MonotonicMs() + kWaitMs;
  for (;;) {
    // The queue is emptied before polling, because an event Xlib has already read would no longer
    // wake poll. Events that are not ours stay queued in their order. connectionLost_ is tested
    // again each time, as an Xlib call may be what discovers the loss.
    while (!connectionLost_ && XCheckIfEvent(display_, &out, &X11Clipboard::IsClipboardEventOf,
                                             reinterpret_cast<XPointer>(this))) {
      if (wanted(out)) return true;
      HandleEvent(out);
    }
    const std::uint64_t now = MonotonicMs();
    if (connectionLost_ || now >= deadline) return false;
    XFlush(display_);
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(deadline - now));
    // Moves what has arrived into Xlib's queue without blocking. If poll ended early or for
    // nothing, the loop simply goes round and checks the deadline again.
    if (!connectionLost_) XEventsQueued(display_, QueuedAfterReading);
  }
}

// XCheckIfEvent calls this while it searches the queue, when Xlib functions must not be called; it
// therefore only compares fields, and handling is left to Await.
int X11Clipboard::IsClipboardEventOf(Display*, XEvent* event, char* self) {
  return reinterpret_cast<const X11Clipboard*>(self)->IsClipboardEvent(*event) ? True : False;
}

bool X11Clipboard::IsClipboardEvent(const XEvent& event) const {
  // Each selection has a window of its own: another selection's events stay queued for it.
  switch (event.type) {
    case SelectionNotify:
      return event.xselection.requestor == window_;
    case SelectionRequest:
      return event.xselectionrequest.owner == window_;
    case SelectionClear:
      return event.xselectionclear.window == window_;
    case PropertyNotify:
      // Besides our own window, the windows of clients reading a large text count, but only for
      // the property their transfer uses.
      return event.xproperty.window == window_ ||
             std::any_of(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
               return t.requestor == event.xproperty.window && t.property == event.xproperty.atom;
             });
    default:
      return false;
  }
}

// Returns true when the event was the clipboard's and needs no further handling. XFixes notices
// are recognised here and not in IsClipboardEvent, so Await leaves them in the queue.
bool X11Clipboard::HandleEvent(XEvent& event) {
  if (!IsClipboardEvent(event)) {
    if (xfixesEventBase_ < 0 || event.type != xfixesEventBase_ + XFixesSelectionNotify) {
      return false;
    }
    const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (notice.selection != selection_) return false;
    // When the owner's window was destroyed or its client closed, nobody holds the selection,
    // whatever owner the notice names.
    OwnerChanged(notice.subtype == XFixesSetSelectionOwnerNotify ? notice.owner : None,
                 notice.selection_timestamp);
    return true;
  }
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != window_) return false;
      Serve(event);
      break;
    case SelectionClear:
      if (event.xselectionclear.window != window_ ||
          event.xselectionclear.selection != selection_) {
        return false;
      }
      // Only the server's notice says that another client took the selection: one a client
      // sent would drop the text the user copied.
      if (event.xany.send_event) break;
      owned_ = false;
      ownText_.clear();
      // Without owner notices this event is the only immediate sign of a new owner; with them,
      // OwnerChanged settles hasText_.
      if (!TracksOwner()) {
        hasText_ = true;  // someone else took it, most likely with text
        changed_ = true;
      }
      break;
    case SelectionNotify:
      if (event.xselection.requestor != window_) return false;
      if (event.xselection.target == targets_) {
        // An answer counts only if it belongs to the latest question, recognised by its time, so a
        // slow former owner cannot describe the new one's formats. A question asked at CurrentTime
        // has no time to compare, and any answer is taken.
        if (targetsPending_ &&
            (targetsTime_ == CurrentTime || event.xselection.time == targetsTime_)) {
          TargetsArrived(event.xselection.property);
        }
      } else if (event.xselection.property != None) {
        // The answer to a request that was given up on.
        XDeleteProperty(display_, window_, event.xselection.property);
      }
      break;
    case PropertyNotify:
      // A reader deleting the property has taken the chunk and is ready for the next. Notices
      // about our own window end here without effect.
      if (event.xproperty.window != window_ && event.xproperty.state == PropertyDelete) {
        ContinueTransfer(event.xproperty.window, event.xproperty.atom);
      }
      break;
  }
  return true;
}

// Reports a change once: asking clears the mark.
bool X11Clipboard::TakeChanged() {
  return std::exchange(changed_, false);
}

// The substitute for owner notices, to be called from time to time: it asks the server, and any
// owner at all counts as having text.
void X11Clipboard::RefreshOwner() {
  if (connectionLost_ || TracksOwner()) return;
  const bool hasText = owned_ || XGetSelectionOwner(display_, selection_) != None;
  if (hasText != hasText_) {
    hasText_ = hasText;
    changed_ = true;
  }
}

void X11Clipboard::OwnerChanged(unsigned long owner, unsigned long time) {
  changed_ = true;
  // A list of formats still on its way would describe the previous owner, so it is no longer
  // awaited.
  targetsPending_ = false;
  if (owner == window_) {
    hasText_ = owned_;
    return;
  }
  if (owner == None) {
    hasText_ = false;
    return;
  }
  // Probably text until the owner's list of formats says otherwise; the list is asked for
  // without waiting, so the idle pass never does.
  hasText_ = true;
  targetsPending_ = true;
  targetsTime_ = time;
  XConvertSelection(display_, selection_, targets_, targetsProperty_, window_, targetsTime_);
}

void X11Clipboard::TargetsArrived(unsigned long property) {
  targetsPending_ = false;
  if (property == None) return;  // an owner that cannot list its formats: keep "probably"
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long bytesAfter = 0;
  unsigned char* data = nullptr;
  // Left in place: some owners take the deletion of any property of ours for the signal to send
  // the next chunk of a transfer in progress.
  if (XGetWindowProperty(display_, window_, property, 0, kMaxTargets, False, XA_ATOM, &type,
                         &format, &items, &bytesAfter, &data) != Success) {
    return;
  }
  // Any of the three text targets will do. A reply of another type or format leaves the estimate
  // as it was.
  if (type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    const bool hasText = std::any_of(atoms, atoms + items, [this](Atom a) {
      return a == utf8String_ || a == XA_STRING || a == text_;
    });
    if (hasText != hasText_) {
      hasText_ = hasText;
      changed_ = true;
    }
  }
  if (data) XFree(data);
}

// Answers one request, always with a SelectionNotify, since the requestor waits for it; property
// None in the answer means refusal. The data must be in the property before the notice is sent.
void X11Clipboard::Serve(XEvent& event) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display_;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // A property of None is from programs older than the conventions: they mean the target.
  const Atom property = request.property != None ? request.property : request.target;
  // A request dated before we took the selection was meant for the owner before us and is refused:
  // with ownTime_ 5000, one of 4900 fails and one of 5100 is served. CurrentTime on either side
  // gives nothing to compare and passes.
  const bool current =
      owned_ && request.selection == selection_ &&
      (request.time == CurrentTime || ownTime_ == CurrentTime || request.time >= ownTime_);
  bool served = false;
  // MULTIPLE needs a real property, as the list of pairs is read from it; the fallback to the
  // target's name does not apply.
  if (current && request.target == multiple_)
    served = request.property != None && ServeMultiple(request.requestor, request.property);
  else if (current)
    served = ServeTarget(request.requestor, request.target, property);
  if (served) reply.xselection.property = property;
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
}

// Writes our text, or facts about it, into the requestor's property in the form target names, and
// returns false for a target not offered. Serve and ServeMultiple both come through here, so a new
// format must be added to this list and to the branches below.
bool X11Clipboard::ServeTarget(unsigned long requestor, unsigned long target,
                               unsigned long property) {
  if (target == targets_) {
    const Atom offered[] = {targets_,  timestamp_, multiple_,     utf8String_,
                            XA_STRING, text_,      textPlainUtf8_};
    XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), std::size(offered));
    return true;
  }
  if (target == timestamp_) {
    // Format 32 data is passed to Xlib as long, whatever its size, so ownTime_ is copied into one
    // first.
    const long time = static_cast<long>(ownTime_);
    XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    return true;
  }
  // TEXT leaves the encoding to the owner, so the reply is typed UTF8_STRING to say which one was
  // used.
  if (target == utf8String_ || target == text_) {
    return SendData(requestor, property, utf8String_, ownText_);
  }
  if (target == textPlainUtf8_) return SendData(requestor, property, textPlainUtf8_, ownText_);
  if (target == XA_STRING) return SendData(requestor, property, XA_STRING, Utf8ToLatin1(ownText_));
  return false;
}

bool X11Clipboard::ServeMultiple(unsigned long requestor, unsigned long property) {
  // The requestor's property lists pairs of a target and the property to convert it into; a
  // pair we cannot convert gets None for its property, the others stay as they are.
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long bytesAfter = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, two to a pair, so 128 units hold 64 pairs; a longer list is cut
  // there. The list is not deleted, because the results are written back into it.
  if (XGetWindowProperty(display_, requestor, property, 0, 2 * kMaxMultiplePairs, False,
                         AnyPropertyType, &type, &format, &items, &bytesAfter, &data) != Success ||
      !data) {
    return false;
  }
  const bool usable = format == 32 && (type == atomPair_ || type == XA_ATOM) && items >= 2;
  std::vector<Atom> pairs;
  if (usable) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    // Clearing the lowest bit drops a target left without a partner: 5 items give 4, which is two
    // pairs.
    pairs.assign(atoms, atoms + (items & ~1ul));
  }
  XFree(data);
  if (!usable) return false;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    const Atom target = pairs[i];
    Atom& into = pairs[i + 1];
    // A pair may not ask for MULTIPLE again, nor write over the list itself.
    if (into == None || into == property || target == multiple_ ||
        !ServeTarget(requestor, target, into)) {
      into = None;
    }
  }
  XChangeProperty(display_, requestor, property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(pairs.data()),
                  static_cast<int>(pairs.size()));
  return true;
}

// Puts data into the requestor's property, whole if it fits one chunk, else as an INCR
// announcement with a Transfer to follow. True then means only that the transfer has begun;
// ContinueTransfer does the rest as events arrive.
bool X11Clipboard::SendData(unsigned long requestor, unsigned long property, unsigned long type,
                            std::string data) {
  if (data.size() <= chunkSize_) {
    XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    return true;
  }
  // Readers that went away are cleared out first, so they do not use up the eight places.
  DropStaleTransfers();
  if (transfers_.size() >= kMaxTransfers) return false;
  // Incrementally: announce the size; each time the reader deletes the property, the next chunk.
  XSelectInput(display_, requestor, PropertyChangeMask);
  const long size = static_cast<long>(data.size());
  XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  transfers_.push_back({requestor, property, type, std::move(data), 0, MonotonicMs()});
  return true;
}

// Sends the next chunk after the reader has deleted the last one; a deletion that matches no
// transfer is ignored.
void X11Clipboard::ContinueTransfer(unsigned long requestor, unsigned long property) {
  const auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
    return t.requestor == requestor && t.property == property;
  });
  if (it == transfers_.end()) return;
  // The last chunk is empty.
  const std::size_t length = std::min(chunkSize_, it->data.size() - it->offset);
  XChangeProperty(display_, requestor, property, it->type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(it->data.data() + it->offset),
                  static_cast<int>(length));
  it->offset += length;
  it->lastActivityMs = MonotonicMs();
  if (length > 0) return;
  transfers_.erase(it);
  // One client may be reading several properties at once, as after MULTIPLE, so its notices are
  // turned off only when its last transfer is done.
  const bool stillReading =
      std::any_of(transfers_.begin(), transfers_.end(),
                  [&](const Transfer& t) { return t.requestor == requestor; });
  if (!stillReading) XSelectInput(display_, requestor, NoEventMask);
}

// Idle time counts from the last chunk sent, or from the announcement: a transfer last active at
// 1000 is kept at 6000 and dropped at 6001.
void X11Clipboard::DropStaleTransfers() {
  const std::uint64_t now = MonotonicMs();
  std::erase_if(transfers_,
                [&](const Transfer& t) { return now - t.lastActivityMs > kTransferIdleMs; });
}

// Asks the clipboard manager, if one runs, to keep our text beyond our own life. It has to be
// called while we still own the selection and the window exists.
void X11Clipboard::HandOver() {
  if (!owned_ || connectionLost_ || XGetSelectionOwner(display_, manager_) == None) return;
  XConvertSelection(display_, manager_, saveTargets_, None, window_, ownTime_);
  XEvent done;
  // The manager fetches the text by ordinary requests, which Await serves through HandleEvent
  // while it waits for the final answer. The result is not looked at: after the deadline the
  // caller goes on regardless.
  Await(
      [this](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == window_ &&
               e.xselection.selection == manager_;
      },
      done);
}

unsigned long X11Clipboard::Timestamp() {
  // The server's time, from the notice of an empty append to a property of our own window (the
  // server's notice: another client's could say any time).
  XChangeProperty(display_, window_, timeProperty_, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  const bool arrived = Await(
      [this](const XEvent& e) {
        return e.type == PropertyNotify && !e.xany.send_event && e.xproperty.window == window_ &&
               e.xproperty.atom == timeProperty_;
      },
      event);
  // Without an answer CurrentTime stands in, which Serve accepts as matching any request.
  return arrived ? event.xproperty.time : CurrentTime;
}

}  // namespace backend
