#include "platform/backend/wayland/WaylandSelection.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/backend/Backend.h"
#include "platform/backend/wayland/OutgoingTransfers.h"
#include "platform/backend/wayland/PipeReader.h"
#include "platform/backend/wayland/TextMimeTypes.h"

namespace backend {

namespace {

// As on X: an owner that says nothing for a second has failed, and none may trickle its text
// for longer than ten.
constexpr PipeLimits kReceiveLimits = {Backend::kMaxClipboardText, 1000, 10000};
// No type we look for is longer; a longer name is nothing we would ask for.
constexpr std::size_t kMaxTypeLength = 128;

// Ours alone, and another run's of the program is not ours: the process and the moment.
std::string ProgramsOwnType() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return "application/x-comandos-owner;pid=" + std::to_string(getpid()) + "." +
         std::to_string(ts.tv_sec) + "." + std::to_string(ts.tv_nsec);
}

}  // namespace

// What an offer carries, as far as we care: its best text type, and whether it is our own.
// Nothing else of the types it names is kept.
struct WaylandSelection::Offer {
  wl_proxy* proxy = nullptr;
  std::optional<int> textRank;
  std::string textType;
  bool ours = false;
};

WaylandSelection::WaylandSelection(const Protocol& protocol, Seat seat,
                                   OutgoingTransfers& transfers, std::function<void()> changed)
    : protocol_(protocol),
      seat_(std::move(seat)),
      transfers_(transfers),
      changed_(std::move(changed)),
      ownType_(ProgramsOwnType()) {}

WaylandSelection::~WaylandSelection() {
  DropOffer(introduced_);
  DropOffer(selection_);
  if (source_) protocol_.destroySource(source_);
}

void WaylandSelection::SetText(std::string utf8) {
  ownText_ = std::make_shared<const std::string>(std::move(utf8));
  if (seat_.device) {
    // The new source replaces the old at the compositor before the old one goes.
    wl_proxy* source = protocol_.createSource(seat_.manager, this);
    protocol_.offerType(source, ownType_.c_str());
    for (const char* type : kOfferedTextTypes) protocol_.offerType(source, type);
    protocol_.setSelection(seat_.device, source, seat_.inputSerial());
    if (source_) protocol_.destroySource(source_);
    source_ = source;
  }
  changed_();
}

void WaylandSelection::Release() {
  if (!ownText_) return;
  if (source_) protocol_.setSelection(seat_.device, nullptr, seat_.inputSerial());
  DropSource();
  changed_();
}

void WaylandSelection::DropSource() {
  if (source_) protocol_.destroySource(source_);
  source_ = nullptr;
  ownText_.reset();
}

void WaylandSelection::DropOffer(std::unique_ptr<Offer>& offer) {
  if (offer) protocol_.destroyOffer(offer->proxy);
  offer.reset();
}

std::optional<std::string> WaylandSelection::Text() {
  if (ownText_) return *ownText_;
  if (!selection_ || !selection_->textRank || wl_display_get_error(seat_.display) != 0)
    return std::nullopt;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  protocol_.receive(selection_->proxy, selection_->textType.c_str(), ends[1]);
  close(ends[1]);
  wl_display_flush(seat_.display);
  // Our own transfers to others go on while we wait; another reader may be the very owner.
  std::optional<std::string> bytes = ReadPipe(ends[0], kReceiveLimits, &transfers_);
  close(ends[0]);
  if (!bytes) return std::nullopt;
  return DecodeText(selection_->textType, *bytes, Backend::kMaxClipboardText);
}

bool WaylandSelection::HasText() const {
  return ownText_ || (selection_ && selection_->textRank);
}

void WaylandSelection::OfferIntroduced(wl_proxy* offer) {
  // An offer introduced is placed at once; one that never was is not kept.
  DropOffer(introduced_);
  introduced_ = std::make_unique<Offer>();
  introduced_->proxy = offer;
}

void WaylandSelection::OfferType(wl_proxy* offer, const char* mimeType) {
  Offer* o = introduced_ && introduced_->proxy == offer ? introduced_.get()
             : selection_ && selection_->proxy == offer ? selection_.get()
                                                        : nullptr;
  const std::string_view type = mimeType;
  if (!o || type.size() > kMaxTypeLength) return;
  if (type == ownType_) o->ours = true;
  const std::optional<int> rank = TextTypeRank(type);
  if (rank && (!o->textRank || *rank < *o->textRank)) {
    o->textRank = rank;
    o->textType = type;
  }
}

void WaylandSelection::Selected(wl_proxy* offer) {
  if (!selection_ || selection_->proxy != offer) {
    DropOffer(selection_);
    if (offer && introduced_ && introduced_->proxy == offer) selection_ = std::move(introduced_);
  }
  // Another's offer while we hold a source: ours was refused or replaced.
  if (source_ && !(selection_ && selection_->ours)) DropSource();
  changed_();
}

WaylandSelection::Taken WaylandSelection::TakeIntroduced() {
  if (!introduced_) return {};
  const Taken taken{introduced_->proxy, introduced_->ours};
  introduced_.reset();
  return taken;
}

void WaylandSelection::SendRequested(wl_proxy* source, const char* mimeType, int fd) {
  if (source != source_ || !ownText_ || !TextTypeRank(mimeType)) {
    close(fd);
    return;
  }
  const std::string_view type = mimeType;
  transfers_.Start(fd, type == "STRING"
                           ? std::make_shared<const std::string>(EncodeText(type, *ownText_))
                           : ownText_);
}

void WaylandSelection::Cancelled(wl_proxy* source) {
  if (source != source_) return;
  DropSource();
  changed_();
}

}  // namespace backend
