#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QTest>

// Polls until `condition` holds or `milliseconds` have passed, running events meanwhile.
template<typename Condition>
bool waitFor(Condition condition, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Where a test saves its picture of that name: the screenshot folder of the build.
inline QString screenshotPath(const QString &name)
{
    QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::currentPath();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}
