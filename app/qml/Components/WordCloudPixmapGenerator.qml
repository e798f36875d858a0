import QtQuick 2.15
import "."

// Counts the word cloud's nine short steps, one every 60 ms, with animations off while they run;
// the step after the last returns to 0 and reports the run as completed. A run completes once:
// the count stops there, so a finished run never writes the word cloud twice.
Item {
    id: generator

    property int step: 0
    property bool cancelled: false
    readonly property int totalSteps: 9
    property bool finished: false

    signal progress(int percent, string status)
    signal completed(bool cancelled)

    function cancel() {
        if (finished)
            return
        cancelled = true
        finished = true
        stepTimer.stop()
        step = 0
        CentralManager.animationsOn = true
        completed(true)
    }

    onStepChanged: {
        var running = step >= 1 && step <= totalSteps
        if (CentralManager.animationsOn === running)
            CentralManager.animationsOn = !running
        if (step === 0) {
            gc()
            return
        }
        if (step > totalSteps) {
            finished = true
            stepTimer.stop()
            step = 0
            completed(cancelled)
            return
        }
        progress(Math.round(step / totalSteps * 100), qsTr("Generating WordCloud..."))
    }

    Timer {
        id: stepTimer

        interval: 60
        running: true
        onTriggered: {
            if (generator.finished)
                return
            generator.step += 1
            if (!generator.cancelled && !generator.finished)
                restart()
        }
    }
}
