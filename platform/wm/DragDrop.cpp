/*
 * Passes one drag at a time between the back end, which holds the pointer, and the client that
 * started it. A non-null client_ is what marks a drag as going on. HandleEvent runs ahead of
 * normal dispatch and claims events only in that state. When a drag ends, client_ is cleared
 * before the client is told, so its callback finds no drag going on.
 */
#include "platform/wm/DragDrop.h"

#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

void TDragDrop::Start(TCustomForm& from, TCustomForm* icon, gfx::Point hotspot,
                      TDragClient& client) {
  Cancel();
  if (!from.HandleAllocated()) return;
  client_ = &client;
  backend::DragIcon image;
  if (icon) {
    image.window = icon->Handle();
    image.hotspot = hotspot;
  }
  app_.Backend().StartDrag(from.Handle(), image);
}

void TDragDrop::Cancel() {
  if (TDragClient* client = End()) client->DragCancel();
}

void TDragDrop::Forget(const TDragClient& client) {
  if (client_ == &client) End();
}

TDragClient* TDragDrop::End() {
  // Only an ending from our side tells the back end to stop. DragDrop and DragCancel events go
  // straight to Ended, as the display's drag is already over.
  if (client_) app_.Backend().CancelDrag();
  return Ended();
}

TDragClient* TDragDrop::Ended() {
  TDragClient* client = client_;
  client_ = nullptr;
  // The press that began it gets no release of its own.
  if (client) app_.ReleaseImplicitCapture();
  return client;
}

bool TDragDrop::HandleEvent(const backend::Event& e) {
  using backend::EventType;
  if (!client_) return false;
  // A message box needs the pointer and the keys.
  if (app_.TopModalForm()) {
    Cancel();
    return false;
  }
  TCustomForm* form = app_.FindForm(e.window);
  switch (e.type) {
    case EventType::DragEnter:
      // Without a form of ours the client hears nothing, but the event is still taken.
      if (form) client_->DragEnter(*form, e.pos, e.shift);
      return true;
    case EventType::DragMove:
      if (form) client_->DragMove(*form, e.pos, e.shift);
      return true;
    case EventType::DragLeave:
      if (form) client_->DragLeave(*form);
      return true;
    case EventType::DragDrop:
      Ended()->DragDrop(form, e.pos);
      return true;
    case EventType::DragCancel:
      Ended()->DragCancel();
      return true;
    case EventType::KeyDown:
      return client_->DragKeyDown(e.key, e.shift);
    case EventType::KeyUp:
      return client_->DragKeyUp(e.key, e.shift);
    default:
      return false;
  }
}
