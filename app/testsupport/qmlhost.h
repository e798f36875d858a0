#pragma once

// The host window of a QML test document: a shown view whose root context carries the test's
// objects under the names that the document uses.

#include <QDebug>
#include <QList>
#include <QObject>
#include <QPair>
#include <QQmlContext>
#include <QQuickView>
#include <QString>
#include <QTest>
#include <QUrl>

// Context property names with the objects they stand for.
using QmlHostObjects = QList<QPair<const char *, QObject *>>;

// Loads the host document into a new view whose root context carries the objects, shows it and
// waits until its window is exposed. The view, which the caller owns; null, with the reason
// logged, when the document did not load or the window did not show.
inline QQuickView *showQmlHost(const QString &host, const QmlHostObjects &objects)
{
    auto *view = new QQuickView;
    for (const auto &object : objects)
        view->rootContext()->setContextProperty(QLatin1String(object.first), object.second);
    view->setSource(QUrl::fromLocalFile(host));
    if (view->status() != QQuickView::Ready) {
        qWarning() << "the host document did not load:" << view->errors();
        delete view;
        return nullptr;
    }
    view->show();
    if (!QTest::qWaitForWindowExposed(view)) {
        qWarning() << "the host window was not exposed";
        delete view;
        return nullptr;
    }
    return view;
}
