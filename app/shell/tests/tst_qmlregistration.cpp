/*
 * Holds the registration table against a real QML engine: a row of qmlTypeRows() becomes a tiny
 * document that imports the module at a chosen version and instantiates the type, and the outcome
 * must fit the row. Qt Test runs initTestCase first, so the types are registered before either
 * test compiles a document. Both tests share one engine.
 */
#include "qmlregistration.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

// The QML module "Tessaro" as the start-up registers it.
class QmlRegistrationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerQmlTypes(); }
    void everyRowCreatableButTheUncreatable();
    void version12SeesNoLaterType();

private:
    QQmlEngine m_engine;
};

namespace {

// With "1.2" and "Foo" this yields "import Tessaro 1.2", then "Foo {}" on the next line.
QString document(const char *version, const char *type)
{
    return QStringLiteral("import Tessaro %1\n%2 {}\n")
        .arg(QLatin1String(version), QLatin1String(type));
}

} // namespace

void QmlRegistrationTest::everyRowCreatableButTheUncreatable()
{
    QVERIFY(!qmlTypeRows().isEmpty());
    for (const QmlTypeRow &row : qmlTypeRows()) {
        const QByteArray version = QByteArray::number(row.majorVersion) + '.'
                                   + QByteArray::number(row.minorVersion);
        QQmlComponent component(&m_engine);
        component.setData(document(version.constData(), row.name).toUtf8(), QUrl());
        std::unique_ptr<QObject> object(component.create());
        if (row.uncreatableReason.isEmpty()) {
            QVERIFY2(object, qPrintable(component.errorString()));
        } else {
            QVERIFY2(!object, row.name);
            // Matching the row's own reason tells a deliberate refusal from another failure, such
            // as an unknown type name.
            QVERIFY2(component.errorString().contains(row.uncreatableReason), row.name);
        }
    }
}

void QmlRegistrationTest::version12SeesNoLaterType()
{
    for (const QmlTypeRow &row : qmlTypeRows()) {
        // A row at 1.3 is tried; rows at 1.2 or 2.0 are skipped.
        if (row.majorVersion != 1 || row.minorVersion <= 2)
            continue;
        QQmlComponent component(&m_engine);
        component.setData(document("1.2", row.name).toUtf8(), QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(!object, row.name);
        QVERIFY2(component.errorString().contains(QStringLiteral("is not a type")), row.name);
    }
}

QTEST_MAIN(QmlRegistrationTest)
#include "tst_qmlregistration.moc"
