/*
 * Translates back-end events into the input events a grab sees. KindOf decides whether an event
 * counts at all; InputEventOf then copies the fields the same way for every kind, so a reader has
 * to go by kind to know which of them apply.
 */
#include "platform/wm/InputEvent.h"

TMouseButton MouseButtonOf(backend::MouseButton b) {
  if (b == backend::MouseButton::Right) return TMouseButton::mbRight;
  if (b == backend::MouseButton::Middle) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

namespace {

bool IsWheel(backend::MouseButton b) {
  return b == backend::MouseButton::WheelUp || b == backend::MouseButton::WheelDown;
}

std::optional<TInputEvent::Kind> KindOf(const backend::Event& e) {
  using K = TInputEvent::Kind;
  switch (e.type) {
    case backend::EventType::KeyDown:
      return K::KeyDown;
    case backend::EventType::KeyUp:
      return K::KeyUp;
    case backend::EventType::MouseMove:
      return K::MouseMove;
    case backend::EventType::MouseDown:
      return IsWheel(e.button) ? K::Wheel : K::MouseDown;
    case backend::EventType::MouseUp:
      // A wheel notch is reported at its press; passing on the release as well would count it
      // twice.
      if (IsWheel(e.button)) return std::nullopt;
      return K::MouseUp;
    case backend::EventType::Deactivated:
      return K::Deactivated;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<TInputEvent> InputEventOf(const backend::Event& e, TCustomForm* form) {
  const std::optional<TInputEvent::Kind> kind = KindOf(e);
  if (!kind) return std::nullopt;
  TInputEvent input;
  input.kind = *kind;
  input.form = form;
  input.key = e.key;
  input.repeat = e.repeat;
  input.text = e.text;
  input.shift = e.shift;
  // Wheel buttons come out as mbLeft here, so button says nothing for a Wheel event; the direction
  // is in wheelDelta.
  input.button = MouseButtonOf(e.button);
  if (*kind == TInputEvent::Kind::Wheel)
    input.wheelDelta = e.button == backend::MouseButton::WheelUp ? 120 : -120;
  input.pos = e.pos;
  return input;
}
