#pragma once

#include <functional>
#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Persistent.h"
#include "platform/gfx/Font.h"

// Font style, a set: bit i is the i-th style.
using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
constexpr int DEFAULT_CHARSET = 1;

// A control's font as a nested persistent object ("Font.Height = -11"). It tells its control of
// every change, which then repaints and stops following its parent's font.
class TFont : public TPersistent {
  COMANDOS_CLASS(TFont, TPersistent)
 public:
  TFont() = default;

  const gfx::Font& Value() const { return font_; }
  void SetValue(const gfx::Font& font);

  const std::string& Name() const { return font_.name; }
  void SetName(const std::string& v);
  int Height() const { return font_.height; }
  void SetHeight(int v);
  gfx::Color Color() const { return font_.color; }
  void SetColor(gfx::Color v);
  TFontStyles Style() const;
  void SetStyle(TFontStyles v);
  int Charset() const { return charset_; }  // kept for the stream; text is UTF-8 throughout
  void SetCharset(int v);

  void Assign(const TPersistent& source) override;

  // Called after every change; the control sets it.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  void Changed();

  gfx::Font font_;
  int charset_ = DEFAULT_CHARSET;
  std::function<void()> onChange_;
};
