#pragma once

// The round trip that every undoable command of the command tests goes through: do, check the
// new state, undo, check the old, redo, check the new, undo, check the old.

#include "filemanipulationcommand.h"
#include "projectcheck.h"
#include "undomanager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <functional>

// The rows of one table as the service lists them, each with every field but the time stamp,
// which the service sets on every save.
template<typename T>
QStringList rowsOf(const QString &table)
{
    QStringList rows;
    for (const T &row : TPJFile::instance()->dataHelper().findAll<T>()) {
        QVariantMap fields = row.toVariantMap();
        fields.remove(QStringLiteral("timestamp"));
        rows.append(
            table + QLatin1Char(' ')
            + QString::fromUtf8(
                QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson(QJsonDocument::Compact)));
    }
    return rows;
}

struct RoundTrip
{
    // Pushes the command onto the manager's stack.
    std::function<void()> push;
    // The stored rows that the command touches, sorted.
    std::function<QStringList()> state;
    // What is wrong after the command was done, or empty.
    std::function<QString()> done;
    // The invariant that each step checks first; `undone` after an undo.
    std::function<void(bool undone)> invariant;
    // Whether the command must change the state.
    bool changes = false;
};

// Pushes the command, then undoes and redoes it twice: after the do and each redo the command's
// own check holds and the state is that of the first do; after each undo the state is the one
// before the push. The stack grows by one step.
inline void checkRoundTrip(UndoManager &manager, const RoundTrip &trip)
{
    settle();
    const QStringList before = trip.state();
    const int count = manager.count();
    QStringList afterDo;
    const auto checkDone = [&] {
        trip.invariant(false);
        const QString failure = trip.done();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (afterDo.isEmpty())
            afterDo = trip.state();
        else
            QCOMPARE(trip.state(), afterDo);
        if (trip.changes)
            QVERIFY(afterDo != before);
    };
    const auto checkUndone = [&] {
        trip.invariant(true);
        QCOMPARE(trip.state(), before);
    };
    trip.push();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(manager.count(), count + 1);
    settle();
    checkDone();
    for (int cycle = 0; cycle < 2 && !QTest::currentTestFailed(); ++cycle) {
        manager.undo();
        settle();
        checkUndone();
        if (QTest::currentTestFailed() || cycle == 1)
            return;
        manager.redo();
        settle();
        checkDone();
    }
}

// Offers a command that must be discarded: it does not reach the stack, and the state stays as it
// was; `invariant`, when given, holds afterwards.
inline void checkDiscarded(UndoManager &manager, FileManipulationCommand *command,
                           const std::function<QStringList()> &state,
                           const std::function<void()> &invariant = {})
{
    settle();
    const QStringList before = state();
    QVERIFY(!manager.pushIfValidOrDelete(command));
    QCOMPARE(manager.count(), 0);
    settle();
    if (invariant) {
        invariant();
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(state(), before);
}
