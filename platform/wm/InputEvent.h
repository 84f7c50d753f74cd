#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/gfx/Geometry.h"
#include "platform/wm/ControlTypes.h"

class TCustomForm;

// A key or pointer event, or a window losing the keyboard, in the platform's terms: what an
// input grab sees before any window does.
struct TInputEvent {
  enum class Kind { KeyDown, KeyUp, MouseDown, MouseMove, MouseUp, Wheel, Deactivated };
  Kind kind = Kind::KeyDown;
  TCustomForm* form = nullptr;  // the program's window the display sent it to, if any
  std::uint16_t key = 0;        // virtual-key code
  bool repeat = false;          // an auto-repeated key-down
  std::string text;             // what the input method made of the key (may be empty)
  TShiftState shift = 0;        // modifiers and buttons held
  TMouseButton button = TMouseButton::mbLeft;  // MouseDown, MouseUp
  int wheelDelta = 0;                          // Wheel: 120 a notch, positive away from the user
  gfx::Point pos;                              // the pointer, in form's client coordinates
};

TMouseButton MouseButtonOf(backend::MouseButton b);
// The input event e is, for form (e's window); nothing for other events and for the release of
// a wheel notch.
std::optional<TInputEvent> InputEventOf(const backend::Event& e, TCustomForm* form);
