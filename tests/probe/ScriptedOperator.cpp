/*
 * Drives the program from inside its own process. CommandReader reads standard input through a
 * socket notifier on the application's event loop. Act looks each command up in a fixed table and
 * performs it as a synthetic click, key, window close or box button. Every command is bracketed by
 * request and acted reports stamped with CLOCK_MONOTONIC. Watcher polls every 5 ms to report the
 * main window's first showing and each modal message box appearing and going.
 */
#include "tests/probe/ScriptedOperator.h"
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include "tests/probe/MonotonicClock.h"
#include "window/Unit1.h"

namespace {

void Report(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    // Each report is flushed at once so the parent sees it without waiting for stdout's buffer to
    // fill.
    std::fflush(stdout);
}

QMessageBox* ActiveBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

// The operator's actions, each as the window system would deliver it.
const std::map<QString, std::function<void()>>& Actions()
{
    static const std::map<QString, std::function<void()>> actions{
        {"click-exit", [] { Click(MainForm->ExitBtn->Widget()); }},
        {"click-logon", [] { Click(MainForm->LogBtn->Widget()); }},
        // Escape where the focused control does not take it (the display takes it as a character).
        {"escape-on-button",
         [] {
             MainForm->LogBtn->SetFocus();
             QTest::keyClick(MainForm->LogBtn->Widget(), Qt::Key_Escape);
         }},
        // The way the window manager's close button arrives.
        {"close", [] { MainForm->Widget()->windowHandle()->close(); }},
        {"close-box",
         [] {
             // This acts only when a modal box with buttons is up; otherwise the command produces
             // just its two reports.
             if (QMessageBox* box = ActiveBox(); box && !box->buttons().isEmpty())
                 Click(box->buttons().first());
         }},
    };
    return actions;
}

void Act(const QString& command)
{
    const auto action = Actions().find(command);
    if (action == Actions().end()) {
        Report("unknown " + command);
        return;
    }
    // The timestamp is taken before the action, so the parent can measure from the request to the
    // process's end.
    Report(QStringLiteral("request %1 %2").arg(command).arg(MonotonicNanoseconds()));
    action->second();
    Report(QStringLiteral("acted %1 %2").arg(command).arg(MonotonicNanoseconds()));
}

// Watches the window and the message boxes from the application's loop, including the
// loops of modal boxes.
class Watcher {
public:
    Watcher()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(5);
    }

private:
    void Poll()
    {
        // FShown makes the shown report happen only once per process.
        if (!FShown && MainForm && MainForm->Visible()) {
            FShown = true;
            const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
            Report(QStringLiteral("shown platform=%1 style=%2 direction=%3 title=%4")
                       .arg(QApplication::platformName(), QApplication::style()->name(),
                            rtl ? "rtl" : "ltr", MainForm->Caption()));
        }
        // A QPointer becomes null when its box is deleted; a box that is merely hidden is dropped
        // too, so both count as closed.
        if (FBox && !FBox->isVisible())
            FBox = nullptr;
        if (FBoxOpen && !FBox) {
            FBoxOpen = false;
            Report("box-closed");
        }
        // A box is taken up only when none is tracked, so a box staying up is reported once. Since
        // the close check runs first in each poll, box-closed always comes before the next box.
        if (QMessageBox* box = ActiveBox(); box && !FBox) {
            FBox = box;
            FBoxOpen = true;
            Report("box " + box->text());
        }
    }

    QTimer FTimer;
    bool FShown = false;
    QPointer<QMessageBox> FBox;
    bool FBoxOpen = false;
};

class CommandReader {
public:
    CommandReader() : FNotifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&FNotifier, &QSocketNotifier::activated, [this] { ReadCommands(); });
    }

private:
    void ReadCommands()
    {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // An interrupted read is simply retried on the next notification.
        if (n < 0 && errno == EINTR)
            return;
        // End of input or a read error means the test has gone, and _exit ends the process without
        // its exit processing.
        if (n <= 0)
            ::_exit(3);
        FPending.append(chunk, std::size_t(n));
        std::size_t end;
        // A command can span several reads; only complete lines are acted on, and the remainder
        // waits in FPending.
        while ((end = FPending.find('\n')) != std::string::npos) {
            const QString command = QString::fromStdString(FPending.substr(0, end)).trimmed();
            FPending.erase(0, end + 1);
            Act(command);
        }
    }

    QSocketNotifier FNotifier;
    std::string FPending;
};

} // namespace

void StartScriptedOperator()
{
    // They live until the process ends, which the program's exit processing decides.
    new Watcher;
    new CommandReader;
}
