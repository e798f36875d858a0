#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

// Runs the engine's asynchronous object creation on the GUI thread in slices between the event
// loop's other work. A slice lasts twice as long as the loop spent elsewhere since the previous
// slice (frames, input), within bounds, so creation keeps about two thirds of the thread while
// frames are costly and nearly all of it while the loop is idle; the loop runs between slices,
// so input is handled and partly loaded scenes are still drawn. Nothing runs while nothing
// incubates.
class IncubationController : public QObject, public QQmlIncubationController
{
    Q_OBJECT

public:
    static constexpr int MinimumSliceMs = 5;
    static constexpr int MaximumSliceMs = 250;
    static constexpr int ElsewhereShare = 2;

    explicit IncubationController(QObject *parent = nullptr);

    // Milliseconds of the next slice after the loop spent elsewhereMs on other work.
    static int sliceBudget(qint64 elsewhereMs);

    // Whether a slice is due: objects incubate.
    bool isRunning() const { return m_slices.isActive(); }

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void runSlice();

    QTimer m_slices;
    QElapsedTimer m_sinceSlice;
};
