#include "platform/gfx/ColorScheme.h"

#include <vector>

namespace gfx {

namespace {

// The classic desktop scheme ("Windows Standard"), indexed by SystemColorIndex.
constexpr std::array<Color, kSystemColorCount> kClassic = {
    Rgb(212, 208, 200),  // ScrollBar
    Rgb(58, 110, 165),   // Background
    Rgb(10, 36, 106),    // ActiveCaption
    Rgb(128, 128, 128),  // InactiveCaption
    Rgb(212, 208, 200),  // Menu
    Rgb(255, 255, 255),  // Window
    Rgb(0, 0, 0),        // WindowFrame
    Rgb(0, 0, 0),        // MenuText
    Rgb(0, 0, 0),        // WindowText
    Rgb(255, 255, 255),  // CaptionText
    Rgb(212, 208, 200),  // ActiveBorder
    Rgb(212, 208, 200),  // InactiveBorder
    Rgb(128, 128, 128),  // AppWorkSpace
    Rgb(10, 36, 106),    // Highlight
    Rgb(255, 255, 255),  // HighlightText
    Rgb(212, 208, 200),  // BtnFace
    Rgb(128, 128, 128),  // BtnShadow
    Rgb(128, 128, 128),  // GrayText
    Rgb(0, 0, 0),        // BtnText
    Rgb(212, 208, 200),  // InactiveCaptionText
    Rgb(255, 255, 255),  // BtnHighlight
    Rgb(64, 64, 64),     // 3DDkShadow
    Rgb(212, 208, 200),  // 3DLight
    Rgb(0, 0, 0),        // InfoText
    Rgb(255, 255, 225),  // InfoBk
    Rgb(181, 181, 181),  // index 25 has no name; the desktop answers this grey
    Rgb(0, 0, 128),      // HotLight
    Rgb(166, 202, 240),  // GradientActiveCaption
    Rgb(192, 192, 192),  // GradientInactiveCaption
    Rgb(10, 36, 106),    // MenuHighlight
    Rgb(212, 208, 200),  // MenuBar
};

}  // namespace

ColorScheme& ColorScheme::Current() {
  // Never destroyed, so that objects destroyed at exit may still unsubscribe.
  static ColorScheme* scheme = new ColorScheme;
  return *scheme;
}

ColorScheme::ColorScheme() : values_(kClassic) {}

Color ColorScheme::Resolve(Color c) const {
  if (!IsSystemColor(c)) return c;
  return ValueOf(static_cast<SystemColorIndex>(c & 0xFF));
}

void ColorScheme::SetValue(SystemColorIndex i, Color literal) {
  if (i < kSystemColorCount) values_[i] = literal & 0xFFFFFF;
}

void ColorScheme::ResetToClassic() {
  values_ = kClassic;
}

Registration ColorScheme::Subscribe(Listener listener) {
  const int token = nextToken_++;
  listeners_.emplace(token, std::move(listener));
  return Registration(lifetime_, [this, token] { listeners_.erase(token); });
}

void ColorScheme::NotifyChanged() {
  std::vector<int> tokens;
  tokens.reserve(listeners_.size());
  for (const auto& entry : listeners_) tokens.push_back(entry.first);
  for (int token : tokens) {
    auto it = listeners_.find(token);
    if (it == listeners_.end()) continue;
    // A copy, so that a listener that unsubscribes itself does not destroy what is running.
    Listener listener = it->second;
    listener();
  }
}

}  // namespace gfx
