#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <vector>

// What one modal message box showed.
struct SeenBox {
    QString Text;
    QString Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> Buttons;
};

// While it exists, closes every application-modal message box with its first button, from
// inside the box's own event loop, and keeps what each box showed.
class ModalBoxCloser {
public:
    ModalBoxCloser()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(5);
    }

    const std::vector<SeenBox>& Boxes() const { return FBoxes; }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->buttons().isEmpty())
            return;
        for (const QPointer<QMessageBox>& handled : FHandled)
            if (handled == box)
                return;
        FHandled.emplace_back(box);
        SeenBox seen{box->text(), box->windowTitle(), box->icon(), {}};
        for (QAbstractButton* button : box->buttons())
            seen.Buttons.push_back(box->standardButton(button));
        FBoxes.push_back(seen);
        box->buttons().first()->click();
    }

    QTimer FTimer;
    std::vector<QPointer<QMessageBox>> FHandled;
    std::vector<SeenBox> FBoxes;
};
