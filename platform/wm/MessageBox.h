#pragma once

#include <string>

#include "platform/wm/ControlTypes.h"

// Modal message boxes: an icon, the text (lines broken at "\n", "\r\n" or "\r"), and a row of
// buttons. Return takes the first button, Escape and the close box the cancel button (Cancel, else
// No, else OK); "&Yes" and "&No" answer to Y and N. Every other window of the program is disabled
// while a box is shown.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel, mbYesNo = mbYes | mbNo,
                         mbYesNoCancel = mbYes | mbNo | mbCancel;

// A box captioned by its type: "Warning", "Error", "Information", "Confirm", or the application
// title for mtCustom.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
// A box with a caption of its own.
TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgDlgType type,
                        TMsgDlgButtons buttons);
