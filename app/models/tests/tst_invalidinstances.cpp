// What lookups of an entity list return when they find nothing, for every entity type.

#include "imodellist.h"
#include "modelfixture_p.h"

#include "chatmessage.h"
#include "group.h"
#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "motifgroup.h"
#include "preference.h"
#include "question.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "testprogram.h"

#include <QtTest>

namespace {

// Checks the placeholder that a list type holds for failed lookups: it reports itself invalid and
// carries the key its caller passes as "no key". The first test runs that check for twelve entity
// types, and the second looks into a list without rows. A failed check returns from the helper
// alone, so the remaining types are still checked in the same run.
template<typename T, typename K, typename F>
void checkInvalidInstance(const K &noKey)
{
    using List = IModelList<T, K, F>;
    // Reads the static itself. A local copy would break this check for Question, whose copies
    // report themselves valid.
    QVERIFY(!List::INVALID_INSTANCE.isValid());
    QCOMPARE(List::INVALID_INSTANCE.getId(), noKey);
}

} // namespace

class InvalidInstancesTest : public QObject
{
    Q_OBJECT

private slots:
    void everyTypeHasAnInvalidInstance()
    {
        checkInvalidInstance<Motif, int, MotifField>(-1);
        checkInvalidInstance<Highlight, int, HighlightField>(-1);
        checkInvalidInstance<Memo, int, MemoField>(-1);
        checkInvalidInstance<Source, int, SourceField>(-1);
        checkInvalidInstance<Question, int, QuestionField>(-1);
        checkInvalidInstance<SourceMetadata, int, SourceMetadataField>(-1);
        checkInvalidInstance<SourceMetadataKey, int, SourceMetadataKeyField>(-1);
        checkInvalidInstance<SourceMetadataValue, int, SourceMetadataValueField>(-1);
        checkInvalidInstance<Group, int, GroupField>(-1);
        checkInvalidInstance<MotifGroup, int, MotifGroupField>(-1);
        // Preference is keyed by string, so its missing key is a default QString instead of -1.
        checkInvalidInstance<Preference, QString, PreferenceField>(QString());
        checkInvalidInstance<ChatMessage, int, ChatMessageField>(-1);
    }

    void copyOfTheInvalidQuestion()
    {
        // A copy of the invalid question counts as valid, as every copy of a question does.
        LoggingList<Question, int, QuestionField> questions;
        // Nothing is added to the list, so row 0 and id 3 both miss. Callers have to compare
        // questionId with -1, since isValid does not reveal the miss.
        QVERIFY(questions.get(0).isValid());
        QCOMPARE(questions.get(0).questionId(), -1);
        QCOMPARE(questions.findItemWithId(3).questionId(), -1);
    }
};

TESSARO_TEST_GUILESS_MAIN(InvalidInstancesTest)
#include "tst_invalidinstances.moc"
