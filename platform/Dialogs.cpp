/*
 * Shows a message in a plain-text box, or on standard error where no box can be shown.
 */
#include "platform/Dialogs.h"
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include "platform/Application.h"

namespace {

bool CanShowBoxes()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // The qobject_cast fails for a console-only QCoreApplication or when there is no application,
    // and boxes may only be made on the application's thread.
    return qobject_cast<const QApplication*>(application) && QThread::currentThread() == application->thread();
}

} // namespace

int MessageDlg(const UnicodeString& Msg, TMsgDlgType, std::initializer_list<TMsgDlgBtn>, int)
{
    if (!CanShowBoxes()) {
        std::fprintf(stderr, "%s\n", qPrintable(Msg));
        return mrNone;
    }
    QMessageBox box(QMessageBox::NoIcon, Application->Title(), Msg, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return mrOK;
}
