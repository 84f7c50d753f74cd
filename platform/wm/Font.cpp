/*
 * Holds a control's font as streamable properties and reports changes through one callback. The
 * setters compare first and return silently when the value is the same, so that repainting and the
 * break with the parent's font follow real changes only. The property table uses the same setters,
 * so a value read from a stream notifies too. The character set is kept beside font_, not in it:
 * SetValue leaves it alone, while Assign copies both.
 */
#include "platform/wm/Font.h"

#include <array>
#include <utility>

#include "platform/core/ClassCast.h"
#include "platform/core/PropertyTable.h"

namespace {

// The character sets the platform names in streams ("Font.Charset = DEFAULT_CHARSET").
constexpr std::array<std::pair<int, const char*>, 19> kCharsets{{
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
}};

void ReadCharset(TFont& font, const stream::Value& v) {
  if (v.kind == stream::ValueKind::Ident) {
    for (const auto& [code, name] : kCharsets) {
      if (v.text == name) {
        font.SetCharset(code);
        return;
      }
    }
  }
  // Numbers arrive here, and so do identifiers that are not in the table.
  font.SetCharset(static_cast<int>(property_value::ReadInteger(v, 0, 255)));
}

// A code in the table goes out by name, 204 as RUSSIAN_CHARSET; one without a name, such as 200,
// goes out as a number that ReadCharset takes back.
std::optional<stream::Value> WriteCharset(const TFont& font) {
  for (const auto& [code, name] : kCharsets)
    if (code == font.Charset()) return stream::Value::Identifier(name);
  return stream::Value::Integer(font.Charset());
}

}  // namespace

COMANDOS_REGISTER_PERSISTENT(TFont, TPersistent, [](PropertyTable<TFont>& p) {
  p.Color("Color", std::nullopt, &TFont::Color, &TFont::SetColor);
  p.Integer("Height", std::nullopt, &TFont::Height, &TFont::SetHeight);
  p.String("Name", std::nullopt, &TFont::Name, &TFont::SetName);
  p.Set<TFontStyles>("Style", std::nullopt, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
                     &TFont::Style, &TFont::SetStyle);
  // Written by name where the platform has one; a defined property so that identifiers and
  // numbers both read.
  p.Defined("Charset", &ReadCharset, &WriteCharset);
})

void TFont::SetValue(const gfx::Font& font) {
  if (font_ == font) return;
  font_ = font;
  Changed();
}

void TFont::SetName(const std::string& v) {
  if (font_.name == v) return;
  font_.name = v;
  Changed();
}

void TFont::SetHeight(int v) {
  if (font_.height == v) return;
  font_.height = v;
  Changed();
}

void TFont::SetColor(gfx::Color v) {
  if (font_.color == v) return;
  font_.color = v;
  Changed();
}

TFontStyles TFont::Style() const {
  return (font_.bold ? fsBold : 0) | (font_.italic ? fsItalic : 0) |
         (font_.underline ? fsUnderline : 0) | (font_.strikeOut ? fsStrikeOut : 0);
}

void TFont::SetStyle(TFontStyles v) {
  if (Style() == v) return;
  // Each bit becomes a flag: 5 sets bold and underline and clears the other two. Changed comes
  // once, after all four are in place.
  font_.bold = v & fsBold;
  font_.italic = v & fsItalic;
  font_.underline = v & fsUnderline;
  font_.strikeOut = v & fsStrikeOut;
  Changed();
}

void TFont::SetCharset(int v) {
  if (charset_ == v) return;
  charset_ = v;
  Changed();
}

void TFont::Assign(const TPersistent& source) {
  auto* other = ClassCast<const TFont>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Both parts are compared before either is copied, so an assignment notifies at most once.
  // onChange_ is not copied: this font goes on telling its own control.
  if (font_ == other->font_ && charset_ == other->charset_) return;
  font_ = other->font_;
  charset_ = other->charset_;
  Changed();
}

void TFont::Changed() {
  // Until a callback is set, changes are stored without telling anyone.
  if (onChange_) onChange_();
}
