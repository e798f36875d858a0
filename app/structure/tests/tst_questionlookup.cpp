// The question texts and the order of a new question that the question model answers.

#include "questionmodel.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QtTest>

// Checks two answers of a question model filled by hand through setData, with no project opened:
// the order for the next new question and the text found for a question id. Each test builds its
// own model, so they share no rows; the session only supplies the data helper that the constructor
// takes.
class QuestionLookupTest : public QObject
{
    Q_OBJECT

private slots:
    void nextQuestionOrder_data()
    {
        QTest::addColumn<QList<int>>("orders");
        QTest::addColumn<int>("next");

        QTest::addRow("no questions") << QList<int>{} << 1;
        QTest::addRow("gap in the orders") << QList<int>{1, 2, 5} << 6;
        // The highest order decides, not the last one listed: 9 gives 10, though 2 stands at the
        // end.
        QTest::addRow("unsorted") << QList<int>{3, 9, 2} << 10;
        QTest::addRow("zero and negative orders") << QList<int>{0, -3} << 1;
    }

    void nextQuestionOrder()
    {
        QFETCH(QList<int>, orders);
        QFETCH(int, next);

        QList<Question> questions;
        for (int i = 0; i < orders.size(); ++i)
            questions.append(Question(i + 1, QStringLiteral("q%1").arg(i), orders.at(i)));
        QuestionModel model(TPJFile::instance()->dataHelper());
        model.setData(questions);
        QCOMPARE(model.nextQuestionOrder(), next);
    }

    void questionText()
    {
        QuestionModel model(TPJFile::instance()->dataHelper());
        model.setData({Question(3, "First?", 1), Question(8, "Second?", 2)});
        QCOMPARE(model.question(8), QStringLiteral("Second?"));
        QCOMPARE(model.question(3), QStringLiteral("First?"));
        // An id without a question yields an empty text.
        QCOMPARE(model.question(4), QString());
        QCOMPARE(model.question(-1), QString());
    }
};

TESSARO_TEST_GUILESS_MAIN(QuestionLookupTest)
#include "tst_questionlookup.moc"
