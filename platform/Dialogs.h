#pragma once
#include <initializer_list>
#include "platform/UnicodeString.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

// The results of a modal box: the button that closed it.
constexpr int mrNone = 0;
constexpr int mrOK = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// A modal message box; returns the result of the button that closed it once the operator
// has closed it. mtCustom has the application's title as caption and no icon; the other
// types carry their own caption and icon. No buttons given means OK. Without a Qt
// application, or off the main thread, the message goes to standard error and the result
// is mrNone. HelpCtx is not used.
int MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, std::initializer_list<TMsgDlgBtn> Buttons, int HelpCtx);
