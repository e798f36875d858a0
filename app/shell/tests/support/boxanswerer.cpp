/*
 * A 50-millisecond timer looks for an exposed modal message box, records its text and clicks the
 * chosen button.
 */
#include "boxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton button)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed() || box == m_last)
            return;
        // Remembered before the click, so later ticks skip this box; the pointer clears itself
        // when the box is destroyed.
        m_last = box;
        texts.append(box->text());
        if (QAbstractButton *pressed = box->button(button))
            QTest::mouseClick(pressed, Qt::LeftButton, Qt::NoModifier, pressed->rect().center());
    });
    m_timer.start();
}
