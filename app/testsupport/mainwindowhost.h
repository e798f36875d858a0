#pragma once

// The application's main window in the test's own process, on the session, controller and undo
// manager that the test made itself, led through "Continue with local storage" to the open dialog.

#include "qmlregistration.h"
#include "quickitems.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <memory>

// Loads the main window into the engine with the objects as its context properties, shows it at
// 1200 × 780 and clicks "Continue with local storage" once that shows. The window once the open
// dialog lists the recent projects; null, with the reason logged, when it does not get there.
inline std::unique_ptr<QQuickWindow> showMainWindow(QQmlEngine &engine,
                                                    const ContextObjects &objects)
{
    publishContextObjects(engine.rootContext(), objects);
    QQmlComponent component(&engine,
                            QUrl(QStringLiteral("qrc:/qml/Screens/MainScreen/MainWindow.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        qWarning() << "the main window did not load:" << component.errorString();
        return nullptr;
    }
    window->resize(1200, 780);
    window->show();
    QQuickItem *local = nullptr;
    const auto shows = [&window](const char *name) {
        return findShownItem(window->contentItem(), QLatin1String(name));
    };
    if (!QTest::qWaitForWindowExposed(window.get())
        || !QTest::qWaitFor([&] { return (local = shows("localButton")) != nullptr; }, 20000)) {
        qWarning() << "the main window did not offer local storage";
        return nullptr;
    }
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(local));
    if (!QTest::qWaitFor([&] { return shows("recentList") != nullptr; }, 20000)) {
        qWarning() << "the open dialog did not show";
        return nullptr;
    }
    return window;
}
