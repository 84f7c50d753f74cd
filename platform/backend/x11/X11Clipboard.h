#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"

struct _XDisplay;
union _XEvent;

namespace backend {

// One selection (CLIPBOARD, or PRIMARY for middle-click paste) as plain text, as its owner
// (answering other programs' requests, large texts incrementally, several targets at once with
// MULTIPLE) and as a requestor (a bounded wait for the owner's answer). When owners are tracked,
// whether text is present is kept from owner-change notices (XFixes) so that asking costs nothing.
class X11Clipboard {
 public:
  // window: an unmapped window of ours, one for each selection, that owns the selection and
  // receives the transfers; it selects PropertyChangeMask. selection: the selection's name.
  // tracksOwners: HasText follows other programs' ownership (a PRIMARY owner changes with every
  // selection made anywhere, and nobody asks whether it has text). connectionLost: set by the
  // back end when the connection breaks, after which nothing more is asked of the server.
  X11Clipboard(_XDisplay* display, unsigned long window, const char* selection, bool tracksOwners,
               const bool& connectionLost);
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // Takes the selection with the text. time: the time of the user's action, 0 when there is none
  // at hand.
  void SetText(std::string utf8, unsigned long time);
  // While the selection is ours, replaces its text without taking it anew (a round trip); false
  // when it is not ours.
  bool Update(std::string utf8);
  // Gives the selection up, when it is ours.
  void Release();
  std::optional<std::string> Text();
  bool HasText() const { return hasText_; }

  // Handles the event when it concerns the clipboard; false leaves it to the caller.
  bool HandleEvent(_XEvent& event);
  // Whether the owner or the content may have changed since the last call.
  bool TakeChanged();
  // Without owner-change notices the back end calls this where a change is likely (the program
  // was activated): HasText becomes whether anyone owns the clipboard.
  void RefreshOwner();
  bool TracksOwner() const { return xfixesEventBase_ >= 0; }

  // Leaves our text with a clipboard manager, if one runs, so that it outlives the program.
  void HandOver();

  static constexpr std::size_t kMaxText = Backend::kMaxClipboardText;

 private:
  struct Transfer;  // an incremental transfer to another program
  struct Property;

  void Serve(_XEvent& request);
  // Converts to target into the requestor's property; false when it cannot.
  bool ServeTarget(unsigned long requestor, unsigned long target, unsigned long property);
  bool ServeMultiple(unsigned long requestor, unsigned long property);
  bool SendData(unsigned long requestor, unsigned long property, unsigned long type,
                std::string data);
  void ContinueTransfer(unsigned long requestor, unsigned long property);
  void DropStaleTransfers();
  void OwnerChanged(unsigned long owner, unsigned long time);
  void TargetsArrived(unsigned long property);
  std::optional<std::string> Receive();
  bool ReceiveIncrementally(Property& out);
  bool ReadProperty(unsigned long property, std::size_t maxBytes, Property& out);
  // Pumps clipboard events until one that `wanted` accepts arrives (it is returned in out) or
  // a second has passed. Other events stay queued for the program.
  bool Await(const std::function<bool(const _XEvent&)>& wanted, _XEvent& out);
  bool IsClipboardEvent(const _XEvent& event) const;
  unsigned long Timestamp();

  _XDisplay* display_;
  unsigned long window_;
  const bool& connectionLost_;
  int xfixesEventBase_ = -1;

  unsigned long selection_, targets_, utf8String_, text_, textPlainUtf8_, multiple_, atomPair_,
      incr_, timestamp_, manager_, saveTargets_, dataProperty_, targetsProperty_, timeProperty_;
  std::size_t chunkSize_;

  bool owned_ = false;
  std::string ownText_;
  unsigned long ownTime_ = 0;
  bool hasText_ = false;
  bool changed_ = false;
  bool targetsPending_ = false;  // a TARGETS request is in flight, made at targetsTime_
  unsigned long targetsTime_ = 0;
  std::vector<Transfer> transfers_;

  static int IsClipboardEventOf(_XDisplay*, _XEvent* event, char* self);
};

}  // namespace backend
