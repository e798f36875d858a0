#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

// Runs the engine's asynchronous object creation on the GUI thread in slices between the event
// loop's other work. A slice lasts four times as long as the loop spent elsewhere since the
// previous slice (frames, input), within bounds, so creation keeps about four fifths of the thread
// while frames are costly and nearly all of it while the loop is idle; the loop runs between
// slices, so input is handled and partly loaded scenes are still drawn. Each frame of a growing
// scene costs more than the one before, so few and long slices finish it sooner. When what is
// left would take, at the pace of the slice just run, no longer than the frame the loop would
// otherwise draw first, the slice finishes it: that frame would show an almost complete scene and
// cost as much. Nothing runs while nothing incubates.
class IncubationController : public QObject, public QQmlIncubationController
{
    Q_OBJECT

public:
    static constexpr int MinimumSliceMs = 5;
    static constexpr int MaximumSliceMs = 250;
    static constexpr int ElsewhereShare = 4;

    explicit IncubationController(QObject *parent = nullptr);

    // Milliseconds of the next slice after the loop spent elsewhereMs on other work.
    static int sliceBudget(qint64 elsewhereMs);
    // Milliseconds to add to a slice that made `made` objects in spentMs and left `left`, after
    // the loop spent elsewhereMs on other work: enough for the rest at that pace, with a margin,
    // when the rest takes no longer than elsewhereMs (and the longest slice), else 0.
    static int restBudget(qint64 spentMs, int made, int left, qint64 elsewhereMs);

    // Whether a slice is due: objects incubate.
    bool isRunning() const { return m_slices.isActive(); }

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void runSlice();

    QTimer m_slices;
    QElapsedTimer m_sinceSlice;
};
