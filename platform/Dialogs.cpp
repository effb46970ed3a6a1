#include "platform/Dialogs.h"
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include "platform/Application.h"

namespace {

struct BoxKind {
    QMessageBox::Icon Icon;
    UnicodeString Caption;
};

BoxKind KindOf(TMsgDlgType DlgType)
{
    switch (DlgType) {
    case mtWarning: return {QMessageBox::Warning, QStringLiteral("Warning")};
    case mtError: return {QMessageBox::Critical, QStringLiteral("Error")};
    case mtInformation: return {QMessageBox::Information, QStringLiteral("Information")};
    case mtConfirmation: return {QMessageBox::Question, QStringLiteral("Confirm")};
    case mtCustom: break;
    }
    return {QMessageBox::NoIcon, Application->Title()};
}

QMessageBox::StandardButton StandardButtonOf(TMsgDlgBtn Button)
{
    switch (Button) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbCancel: return QMessageBox::Cancel;
    case mbOK: break;
    }
    return QMessageBox::Ok;
}

int ResultOf(int Clicked)
{
    switch (Clicked) {
    case QMessageBox::Ok: return mrOK;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;
    }
}

bool CanShowBoxes()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(application) && QThread::currentThread() == application->thread();
}

} // namespace

int MessageDlg(const UnicodeString& Msg, TMsgDlgType DlgType, std::initializer_list<TMsgDlgBtn> Buttons, int)
{
    if (!CanShowBoxes()) {
        std::fprintf(stderr, "%s\n", qPrintable(Msg));
        return mrNone;
    }
    const BoxKind kind = KindOf(DlgType);
    QMessageBox box(kind.Icon, kind.Caption, Msg);
    box.setTextFormat(Qt::PlainText);
    for (TMsgDlgBtn button : Buttons)
        box.addButton(StandardButtonOf(button));
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    return ResultOf(box.exec());
}
