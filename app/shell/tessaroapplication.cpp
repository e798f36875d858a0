/*
 * Hands the path of a file-open event to the controller while one is set, then lets QApplication
 * process the event.
 */
#include "tessaroapplication.h"

#include "apphelper.h"

#include <QFileOpenEvent>

TessaroApplication::TessaroApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TessaroApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen && m_controller)
        m_controller->setUserInvokedFile(static_cast<QFileOpenEvent *>(event)->file());
    return QApplication::event(event);
}
