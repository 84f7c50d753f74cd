#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct wl_display;
struct wl_proxy;

namespace backend {

class OutgoingTransfers;

// One selection of the seat (the clipboard, or the primary selection) as plain text: ours,
// offered in every text type other programs ask for, or another program's, read on request
// with a bounded wait. Whether another's has text is known from the types its offer named.
// The protocol's objects come in as plain proxies; Protocol makes its requests, so that the
// clipboard's data device and the primary selection's device share this.
class WaylandSelection {
 public:
  struct Protocol {
    wl_proxy* (*createSource)(wl_proxy* manager, WaylandSelection* listener);
    void (*offerType)(wl_proxy* source, const char* mimeType);
    void (*setSelection)(wl_proxy* device, wl_proxy* source, std::uint32_t serial);
    void (*destroySource)(wl_proxy* source);
    void (*receive)(wl_proxy* offer, const char* mimeType, int fd);
    void (*destroyOffer)(wl_proxy* offer);
  };
  struct Seat {
    wl_display* display;
    wl_proxy* manager;  // both null when the compositor has no such selection:
    wl_proxy* device;   // the text is then the program's own
    std::function<std::uint32_t()> inputSerial;  // of the user's latest press
  };

  // changed: called when the text may have come, gone or changed.
  WaylandSelection(const Protocol& protocol, Seat seat, OutgoingTransfers& transfers,
                   std::function<void()> changed);
  ~WaylandSelection();
  WaylandSelection(const WaylandSelection&) = delete;
  WaylandSelection& operator=(const WaylandSelection&) = delete;

  // Takes the selection with the text; Release gives it up when it is ours.
  void SetText(std::string utf8);
  void Release();
  std::optional<std::string> Text();
  bool HasText() const;

  // What the compositor says, from the protocol's listeners. An offer is introduced, names its
  // types, and then becomes the selection, or is taken for a drag.
  void OfferIntroduced(wl_proxy* offer);
  void OfferType(wl_proxy* offer, const char* mimeType);
  void Selected(wl_proxy* offer);  // null: nobody's
  // The offer introduced last, now the taker's to destroy; ours: it named OwnType.
  struct Taken {
    wl_proxy* offer = nullptr;
    bool ours = false;
  };
  Taken TakeIntroduced();
  // The type only our own offers name: the program's own, no other's (another run's included).
  const std::string& OwnType() const { return ownType_; }
  void SendRequested(wl_proxy* source, const char* mimeType, int fd);
  void Cancelled(wl_proxy* source);

 private:
  struct Offer;
  void DropSource();
  void DropOffer(std::unique_ptr<Offer>& offer);

  const Protocol& protocol_;
  Seat seat_;
  OutgoingTransfers& transfers_;
  std::function<void()> changed_;
  // Named among our offer's types, so that our own offer is known when it comes back to us.
  const std::string ownType_;
  wl_proxy* source_ = nullptr;
  std::shared_ptr<const std::string> ownText_;  // while the selection is ours
  std::unique_ptr<Offer> introduced_;
  std::unique_ptr<Offer> selection_;
};

}  // namespace backend
