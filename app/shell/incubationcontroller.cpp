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

int IncubationController::restBudget(qint64 spentMs, int made, int left, qint64 elsewhereMs)
{
    if (made <= 0 || left <= 0)
        return 0;
    const qint64 restMs = (spentMs * left + made - 1) / made;
    if (restMs > qMin<qint64>(elsewhereMs, MaximumSliceMs))
        return 0;
    // Half as much again: the pace is an estimate, and falling short costs a frame.
    return int(qMin<qint64>(restMs + restMs / 2 + 1, MaximumSliceMs));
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
    const qint64 elsewhereMs = m_sinceSlice.elapsed();
    const int before = incubatingObjectCount();
    QElapsedTimer slice;
    slice.start();
    incubateFor(sliceBudget(elsewhereMs));
    const int left = incubatingObjectCount();
    const int rest = restBudget(slice.elapsed(), before - left, left, elsewhereMs);
    if (rest > 0)
        incubateFor(rest);
    m_sinceSlice.start();
}
