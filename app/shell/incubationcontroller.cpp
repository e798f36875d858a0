#include "incubationcontroller.h"

#include <QtGlobal>

IncubationController::IncubationController(QObject *parent)
    : QObject(parent)
{
    // A zero timer: the next slice runs once the loop has handled what is pending.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &IncubationController::runSlice);
}

int IncubationController::sliceBudget(qint64 elsewhereMs)
{
    return int(qBound<qint64>(MinimumSliceMs, ElsewhereShare * elsewhereMs, MaximumSliceMs));
}

void IncubationController::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_slices.isActive()) {
        m_sinceSlice.start();
        m_slices.start();
    } else if (count == 0) {
        m_slices.stop();
    }
}

void IncubationController::runSlice()
{
    incubateFor(sliceBudget(m_sinceSlice.elapsed()));
    m_sinceSlice.start();
}
