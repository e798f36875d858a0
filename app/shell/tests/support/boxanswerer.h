#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Presses a button with the mouse on each message box that shows, while it lives. A box that
// waits in a loop of its own is answered too: the answerer's timer runs in that loop.
class BoxAnswerer : public QObject
{
    Q_OBJECT

public:
    explicit BoxAnswerer(QMessageBox::StandardButton button = QMessageBox::Ok);

    // The texts of the boxes that showed, in order.
    QStringList texts;

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};
