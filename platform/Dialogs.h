#pragma once
#include <initializer_list>
#include "platform/UnicodeString.h"

// The one kind of box the system shows, with its one button.
enum TMsgDlgType { mtCustom };
enum TMsgDlgBtn { mbOK };

// The results of a modal box: the button that closed it.
constexpr int mrNone = 0;
constexpr int mrOK = 1;

// A modal message box with the application's title as caption, no icon and an OK button; returns mrOK once
// the operator has closed it. Without a Qt application, or off the main thread, the message goes to standard
// error and the result is mrNone. HelpCtx is not used.
int MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, std::initializer_list<TMsgDlgBtn> Buttons, int HelpCtx);
