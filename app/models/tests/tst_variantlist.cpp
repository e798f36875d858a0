// The variant list model of QML: whole-list assignments with the fewest row notices, the list
// editing operations with their notices, lookups, and the rows and values outside the model.

#include "testprogram.h"
#include "variantlistmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// Runs one operation of the table on the model and returns its result (invalid for none).
QVariant run(VariantListModel &model, const QString &op, const QVariantList &args)
{
    // value() gives an invalid QVariant past the end of the list, so a row with too few arguments
    // yields 0 or an empty list instead of an assertion.
    const auto arg = [&args](int i) { return args.value(i); };
    // The operation name picks the overload. "append" hands its argument over as one row, while
    // "appendList" unpacks it: 2 and 3 in a list become two rows. An unknown name aborts the run,
    // so a typing error in the table cannot pass as an operation without a result.
    if (op == "setItems")
        model.setItems(arg(0).toList());
    else if (op == "append")
        model.append(arg(0));
    else if (op == "appendList")
        model.append(arg(0).toList());
    else if (op == "insert")
        model.insert(arg(0).toInt(), arg(1));
    else if (op == "insertList")
        model.insert(arg(0).toInt(), arg(1).toList());
    else if (op == "replace")
        model.replace(arg(0).toInt(), arg(1));
    else if (op == "move")
        model.move(arg(0).toInt(), arg(1).toInt());
    else if (op == "removeAt")
        model.removeAt(arg(0).toInt(), arg(1).toInt());
    else if (op == "removeOne")
        model.removeAt(arg(0).toInt());
    else if (op == "takeAt")
        return model.takeAt(arg(0).toInt());
    else if (op == "clear")
        model.clear();
    else if (op == "remove")
        return model.remove(arg(0));
    else if (op == "contains")
        return model.contains(arg(0));
    else if (op == "indexOf")
        return args.size() > 1 ? model.indexOf(arg(0), arg(1).toInt()) : model.indexOf(arg(0));
    else if (op == "lastIndexOf")
        return args.size() > 1 ? model.lastIndexOf(arg(0), arg(1).toInt())
                               : model.lastIndexOf(arg(0));
    else if (op == "get")
        return model.get(arg(0).toInt());
    else if (op == "notifyItemChanged")
        model.notifyItemChanged(arg(0));
    else
        qFatal("unknown operation");
    // Operations that return nothing end here, which is why the table gives QVariant() as their
    // result.
    return QVariant();
}

} // namespace

// operations() runs once for each row of operations_data(), on a new model each time. The two
// other tests cover the properties and the single role by hand.
class TestVariantList : public QObject
{
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void properties();
    void oneRole();
};

void TestVariantList::operations_data()
{
    // Each row reads as: start with these items and this mode, run the operation with these
    // arguments, then expect this result, these items and these notices in this order.
    QTest::addColumn<QVariantList>("initial");
    QTest::addColumn<bool>("simplified");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QVariantList>("items");
    // Row numbers in the notices are inclusive: "ins 1-2" means rows 1 and 2 came in, "rem" is a
    // removal, "dc" a data change, and "move 0-0>3" a move of row 0 to before row 3.
    QTest::addColumn<QStringList>("notices");

    using L = QVariantList;
    using S = QStringList;
    const L abc{"a", "b", "c"};
    // The repeated "x" makes the first and the last match differ, so a search in the wrong
    // direction shows.
    const L xyx{"x", "y", "x"};

    // Assignments of the whole list.
    QTest::addRow("assign to an empty model")
        << L() << false << "setItems" << L{L{1, 2, 3}} << QVariant() << L{1, 2, 3}
        << S{"reset", "count", "items"};
    // The outer list holds the arguments and the inner one is the first argument. With the length
    // unchanged the rows stay and are reported as changed, without a count notice.
    QTest::addRow("assign the same length") << L{1, 2, 3} << false << "setItems" << L{L{4, 5, 6}}
                                            << QVariant() << L{4, 5, 6} << S{"dc 0-2", "items"};
    // The surplus rows 1 and 2 go first, then the row that stays is reported as changed. Its value
    // is 4 before and after, so old and new values are not compared.
    QTest::addRow("assign a shorter list")
        << L{4, 5, 6} << false << "setItems" << L{L{4}} << QVariant() << L{4}
        << S{"rem 1-2", "dc 0-0", "count", "items"};
    // The missing rows are added at the end, then the old row 0 is reported as changed; the new
    // rows need no such notice.
    QTest::addRow("assign a longer list")
        << L{1} << false << "setItems" << L{L{7, 8, 9}} << QVariant() << L{7, 8, 9}
        << S{"ins 1-2", "dc 0-0", "count", "items"};
    // No old row stays, so no data change follows the removal.
    QTest::addRow("assign empty to rows") << L{1, 2} << false << "setItems" << L{L()} << QVariant()
                                          << L() << S{"rem 0-1", "count", "items"};
    QTest::addRow("assign empty to empty")
        << L() << false << "setItems" << L{L()} << QVariant() << L() << S();
    // Simplified mode resets without looking at the lists, so even empty to empty sends all three
    // notices, where the normal mode sends none.
    QTest::addRow("simplified: empty to empty")
        << L() << true << "setItems" << L{L()} << QVariant() << L() << S{"reset", "count", "items"};
    QTest::addRow("simplified: same length")
        << L{1, 2} << true << "setItems" << L{L{3, 4}} << QVariant() << L{3, 4}
        << S{"reset", "count", "items"};

    // Editing operations.
    QTest::addRow("append") << L{1} << false << "append" << L{2} << QVariant() << L{1, 2}
                            << S{"ins 1-1", "count"};
    // Editing operations send the row notice and the count, but not the items notice, which
    // belongs to assignments of the whole list.
    QTest::addRow("append a list") << L{1} << false << "appendList" << L{L{2, 3}} << QVariant()
                                   << L{1, 2, 3} << S{"ins 1-2", "count"};
    QTest::addRow("append an empty list")
        << L{1} << false << "appendList" << L{L()} << QVariant() << L{1} << S();
    // This test leaves duplicatesAllowed at its default, and an equal item is still appended.
    QTest::addRow("append a duplicate")
        << L{1} << false << "append" << L{1} << QVariant() << L{1, 1} << S{"ins 1-1", "count"};
    QTest::addRow("insert a list") << L{"x", "y"} << false << "insertList" << L{1, L{"a", "b"}}
                                   << QVariant() << L{"x", "a", "b", "y"} << S{"ins 1-2", "count"};
    // An index equal to the count is valid and appends. With one row, 1 is accepted, while -1 and
    // 2 leave the model unchanged and silent.
    QTest::addRow("insert at count") << L{"x"} << false << "insert" << L{1, "y"} << QVariant()
                                     << L{"x", "y"} << S{"ins 1-1", "count"};
    QTest::addRow("insert below 0")
        << L{"x"} << false << "insert" << L{-1, "y"} << QVariant() << L{"x"} << S();
    QTest::addRow("insert past count")
        << L{"x"} << false << "insert" << L{2, "y"} << QVariant() << L{"x"} << S();
    // The number of rows stays the same, so there is no count notice.
    QTest::addRow("replace") << abc << false << "replace" << L{1, "B"} << QVariant()
                             << L{"a", "B", "c"} << S{"dc 1-1"};
    QTest::addRow("replace outside")
        << abc << false << "replace" << L{3, "B"} << QVariant() << abc << S();
    // The target 2 is the final position. Qt reports a move by the row it goes in front of,
    // counted before the move, so downwards the notice says 3, one more than the target.
    QTest::addRow("move down") << abc << false << "move" << L{0, 2} << QVariant()
                               << L{"b", "c", "a"} << S{"move 0-0>3"};
    // Upwards nothing shifts ahead of the target, so the notice carries the same number, 0.
    QTest::addRow("move up") << abc << false << "move" << L{2, 0} << QVariant() << L{"c", "a", "b"}
                             << S{"move 2-2>0"};
    // Qt does not permit a move of a row onto its own place, so the model has to leave such a call
    // without any notice.
    QTest::addRow("move onto itself")
        << abc << false << "move" << L{1, 1} << QVariant() << abc << S();
    // Unlike an insertion, a move needs an existing row as its target, so the count, 3, is already
    // outside.
    QTest::addRow("move outside") << abc << false << "move" << L{0, 3} << QVariant() << abc << S();
    // The count is cut to the rows that exist: five rows from row 1 of three become rows 1 and 2.
    QTest::addRow("remove past the end")
        << abc << false << "removeAt" << L{1, 5} << QVariant() << L{"a"} << S{"rem 1-2", "count"};
    QTest::addRow("remove a count of 0")
        << abc << false << "removeAt" << L{1, 0} << QVariant() << abc << S();
    QTest::addRow("remove from outside")
        << abc << false << "removeAt" << L{3, 1} << QVariant() << abc << S();
    QTest::addRow("remove one row") << abc << false << "removeOne" << L{0} << QVariant()
                                    << L{"b", "c"} << S{"rem 0-0", "count"};
    QTest::addRow("take") << abc << false << "takeAt" << L{1} << QVariant("b") << L{"a", "c"}
                          << S{"rem 1-1", "count"};
    // The invalid result tells the caller that nothing was taken; -1 does not mean the last row.
    QTest::addRow("take outside") << abc << false << "takeAt" << L{-1} << QVariant() << abc << S();
    // Clearing removes the rows as one range instead of resetting the model.
    QTest::addRow("clear") << abc << false << "clear" << L() << QVariant() << L()
                           << S{"rem 0-2", "count"};
    QTest::addRow("clear an empty model")
        << L() << false << "clear" << L() << QVariant() << L() << S();
    QTest::addRow("remove the first equal item")
        << xyx << false << "remove" << L{"x"} << QVariant(true) << L{"y", "x"}
        << S{"rem 0-0", "count"};
    QTest::addRow("remove a missing item")
        << xyx << false << "remove" << L{"z"} << QVariant(false) << xyx << S();
    // The row is found by comparing values, so the caller passes the item itself and not its
    // index.
    QTest::addRow("notify an item")
        << xyx << false << "notifyItemChanged" << L{"y"} << QVariant() << xyx << S{"dc 1-1"};
    QTest::addRow("notify a missing item")
        << xyx << false << "notifyItemChanged" << L{"z"} << QVariant() << xyx << S();

    // Lookups.
    QTest::addRow("contains") << xyx << false << "contains" << L{"y"} << QVariant(true) << xyx
                              << S();
    QTest::addRow("contains not") << xyx << false << "contains" << L{"z"} << QVariant(false) << xyx
                                  << S();
    QTest::addRow("indexOf") << xyx << false << "indexOf" << L{"x"} << QVariant(0) << xyx << S();
    // A negative start counts from the end: -1 with three rows is row 2, which holds "x".
    QTest::addRow("indexOf from -1")
        << xyx << false << "indexOf" << L{"x", -1} << QVariant(2) << xyx << S();
    // -9 lies before the first row even when counted from the end, so the search starts at row 0
    // and finds "y" at 1.
    QTest::addRow("indexOf from -9")
        << xyx << false << "indexOf" << L{"y", -9} << QVariant(1) << xyx << S();
    // A start past the end finds nothing going forwards. Going backwards, as with 9 below, it is
    // pulled in to the last row.
    QTest::addRow("indexOf from 5")
        << xyx << false << "indexOf" << L{"x", 5} << QVariant(-1) << xyx << S();
    QTest::addRow("lastIndexOf") << xyx << false << "lastIndexOf" << L{"x"} << QVariant(2) << xyx
                                 << S();
    // The search runs backwards from row 1: "y" does not match, so it goes on to "x" at row 0.
    QTest::addRow("lastIndexOf from 1")
        << xyx << false << "lastIndexOf" << L{"x", 1} << QVariant(0) << xyx << S();
    QTest::addRow("lastIndexOf from past the end")
        << xyx << false << "lastIndexOf" << L{"x", 9} << QVariant(2) << xyx << S();
    // -2 with three rows is row 1, and the start row itself is part of the search.
    QTest::addRow("lastIndexOf from -2")
        << xyx << false << "lastIndexOf" << L{"y", -2} << QVariant(1) << xyx << S();
    QTest::addRow("get") << xyx << false << "get" << L{1} << QVariant("y") << xyx << S();
    // Reading by index knows no counting from the end, unlike the start of a search, so -1 gives
    // an invalid value.
    QTest::addRow("get -1") << xyx << false << "get" << L{-1} << QVariant() << xyx << S();
    QTest::addRow("get count") << xyx << false << "get" << L{3} << QVariant() << xyx << S();
}

void TestVariantList::operations()
{
    QFETCH(QVariantList, initial);
    QFETCH(bool, simplified);
    QFETCH(QString, op);
    QFETCH(QVariantList, args);
    QFETCH(QVariant, result);
    QFETCH(QVariantList, items);
    QFETCH(QStringList, notices);

    VariantListModel model;
    // The tester listens to the model and fails the test when notices and contents disagree, for
    // example when a row notice does not fit the row count. It is attached before the first items
    // arrive, so it watches those too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The initial items are set before the mode is switched and before the log is connected, so
    // their own notices stay out of the comparison.
    model.setItems(initial);
    model.setSimplifiedItemManagement(simplified);

    QStringList log;
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { log.append("reset"); });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) {
                log.append(QStringLiteral("ins %1-%2").arg(first).arg(last));
            });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first, int last) {
                log.append(QStringLiteral("rem %1-%2").arg(first).arg(last));
            });
    connect(&model, &QAbstractItemModel::rowsMoved, this,
            [&](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                log.append(QStringLiteral("move %1-%2>%3").arg(first).arg(last).arg(to));
            });
    // An empty role list means that any role may have changed. A notice that names roles fails
    // here and is not logged either, since QVERIFY leaves the lambda.
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &from, const QModelIndex &to, const QVector<int> &roles) {
                QVERIFY(roles.isEmpty());
                log.append(QStringLiteral("dc %1-%2").arg(from.row()).arg(to.row()));
            });
    connect(&model, &VariantListModel::countChanged, this, [&] { log.append("count"); });
    connect(&model, &VariantListModel::itemsChanged, this, [&] { log.append("items"); });

    // Two invalid variants compare equal, so operations without a result pass this line too.
    QCOMPARE(run(model, op, args), result);
    QCOMPARE(model.items(), items);
    // QML reads count and the views read rowCount(), so both have to agree with the list.
    QCOMPARE(model.count(), items.size());
    QCOMPARE(model.rowCount(), items.size());
    // Compares the order as well as the content, and an empty expectation proves that the
    // operation stayed silent.
    QCOMPARE(log, notices);
}

void TestVariantList::properties()
{
    VariantListModel model;
    QSignalSpy idField(&model, &VariantListModel::itemIdFieldChanged);
    QSignalSpy duplicates(&model, &VariantListModel::duplicatesAllowedChanged);
    QSignalSpy dummy(&model, &VariantListModel::dummyChanged);
    QSignalSpy simplified(&model, &VariantListModel::simplifiedItemManagementChanged);

    // Setting the same value twice must signal once. The two false values below equal the
    // defaults, so those setters must not signal at all.
    model.setItemIdField("id");
    model.setItemIdField("id");
    model.setDuplicatesAllowed(true);
    model.setDuplicatesAllowed(true);
    model.setSimplifiedItemManagement(false);
    model.setDummy(false);
    QCOMPARE(idField.count(), 1);
    QCOMPARE(duplicates.count(), 1);
    QCOMPARE(simplified.count(), 0);
    QCOMPARE(dummy.count(), 0);

    model.toggleDummy();
    QVERIFY(model.dummy());
    model.toggleDummy();
    QVERIFY(!model.dummy());
    // Each toggle signals, although the second one brings back the starting value.
    QCOMPARE(dummy.count(), 2);
    QCOMPARE(model.itemIdField(), QStringLiteral("id"));
    QVERIFY(model.duplicatesAllowed());
}

void TestVariantList::oneRole()
{
    VariantListModel model;
    // A map and a plain number side by side: rows need not share a type.
    model.setItems({QVariantMap{{"title", "t"}}, 5});
    // The role lies above Qt::UserRole, which is 256, so it cannot collide with the roles Qt
    // defines itself.
    QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{{257, "modelData"}}));
    QCOMPARE(model.data(model.index(1), 257), QVariant(5));
    // A map arrives whole under the one role; its keys do not become roles of their own.
    QCOMPARE(model.data(model.index(0), 257).toMap().value("title"), QVariant("t"));
    // Qt's own roles get nothing: a view asking for a size hint or a font finds no value.
    QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(model.index(1), Qt::SizeHintRole).isValid());
    QVERIFY(!model.data(model.index(1), Qt::FontRole).isValid());
    // With two rows, index(2) is already an invalid index, and data() has to answer it with an
    // invalid value.
    QVERIFY(!model.data(model.index(2), 257).isValid());
}

// The test class has Q_OBJECT and is defined in this source file, so its moc output is included
// last, after the definition.
TESSARO_TEST_GUILESS_MAIN(TestVariantList)
#include "tst_variantlist.moc"
