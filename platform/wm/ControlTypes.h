#pragma once

#include <cstdint>
#include <string_view>

#include "platform/backend/Backend.h"

// Small value types shared by controls, forms and the application object.

// Shift state: the back end's modifier and button bits, plus the second press of a double click.
using TShiftState = std::uint32_t;
constexpr TShiftState ssShift = backend::kShift, ssAlt = backend::kAlt, ssCtrl = backend::kCtrl,
                      ssLeft = backend::kLeftButton, ssRight = backend::kRightButton,
                      ssMiddle = backend::kMiddleButton, ssDouble = 64;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// A shortcut: the virtual-key code in the low byte, modifiers in the high bits; 0 is none.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
constexpr TShortCut ShortCutOf(std::uint16_t key, TShiftState shift) {
  return static_cast<TShortCut>((key & 0xFF) | ((shift & ssShift) ? scShift : 0) |
                                ((shift & ssCtrl) ? scCtrl : 0) | ((shift & ssAlt) ? scAlt : 0));
}

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Anchors, a set: bit i is the i-th kind.
using TAnchors = std::uint32_t;
constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

// What a focused control handles itself rather than leaving to the form's dialog keys.
using TWantKeys = std::uint32_t;
constexpr TWantKeys wkTab = 1,  // Tab and Shift+Tab
    wkArrows = 2,               // the four arrow keys
    wkAllKeys = 4,              // Return and Escape as well
    wkChars = 8;                // plain characters (else they may trigger accelerators)

// The result of a modal form or message box.
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIForm, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// a * m / d, rounded to the nearest integer (kept within int's range): how positions and fonts
// are scaled.
int MulDiv(int a, int m, int d);

// A hint is "short|long"; a hint without "|" is both.
std::string_view GetShortHint(std::string_view hint);
std::string_view GetLongHint(std::string_view hint);
