/*
 * Runs text searches over the session's sources and looks up synonyms. One search object, created
 * at first need, serves both search() and extendedSearchResult(); its signals are passed on as the
 * controller's own, which is how results reach listeners, since search() returns nothing. The
 * synonym lookup is independent of it and reads a database connection that has to be registered
 * under the name "synonyms" beforehand.
 */
#include "apphelper.h"

#include "logcategories.h"
#include "sourcesearch.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The arguments of one search, kept for the length of the call.
struct SearchArgs
{
    QString term;
    int sourceId;
    int flags;
    QStringList synonyms;
    QVariantList queryCriteria;
    bool isAndOperator;
};

} // namespace

// Each flag is added at most once, so the sum equals a bitwise or as long as the flags are
// distinct bits. No option set gives 0.
int AppHelper::searchFlags(bool wholeWords, bool alternativeEndings, bool searchCodedTextOnly)
{
    int flags = wholeWords ? Search::SourceSearch::WholeWords : 0;
    if (alternativeEndings)
        flags += Search::SourceSearch::AlternativeEndings;
    if (searchCodedTextOnly)
        flags += Search::SourceSearch::CodedTextOnly;
    return flags;
}

Search::SourceSearch *AppHelper::sourceSearch()
{
    // The signals are connected before the object is returned, so not even the first search can
    // emit one unheard.
    if (!m_sourceSearch) {
        m_sourceSearch = new Search::SourceSearch(m_file, this);
        connect(m_sourceSearch, &Search::SourceSearch::searchStarted, this,
                &AppHelper::searchStarted);
        connect(m_sourceSearch, &Search::SourceSearch::searchResultsAvailable, this,
                &AppHelper::searchResultsAvailable);
        connect(m_sourceSearch, &Search::SourceSearch::searchFinished, this,
                &AppHelper::searchFinished);
    }
    return m_sourceSearch;
}

void AppHelper::search(const QString &term, int sourceId, bool wholeWords, bool alternativeEndings,
                       bool searchCodedTextOnly, const QStringList &synonyms,
                       const QVariantList &queryCriteria, bool isAndOperator)
{
    // Values go to the fields by position, so their order has to follow the struct's declaration.
    const SearchArgs args{term,
                          sourceId,
                          searchFlags(wholeWords, alternativeEndings, searchCodedTextOnly),
                          synonyms,
                          queryCriteria,
                          isAndOperator};
    sourceSearch()->search(args.term, args.sourceId, args.synonyms, args.queryCriteria, args.flags,
                           args.isAndOperator);
}

QuestionAnswer AppHelper::extendedSearchResult(int sourceId, int questionId, int start, int length)
{
    return sourceSearch()->extendedResult(sourceId, questionId, start, length);
}

QVariantList AppHelper::synonyms(const QString &word) const
{
    QVariantList result;
    // Looks up a registered connection and opens it if it is closed; an unknown name gives an
    // invalid object.
    QSqlDatabase database = QSqlDatabase::database(QStringLiteral("synonyms"));
    if (!database.isValid()) {
        qCDebug(appHelper) << "Synonyms db invalid!";
        return result;
    }
    const QString lemma = word.trimmed();
    if (lemma.isEmpty()) {
        qCDebug(appHelper) << "lemma is empty!";
        return result;
    }
    QSqlQuery query(database);
    // The inner query finds the sets that contain the word, the outer one lists their other
    // members. For a set of "car" and "auto", looking up "car" gives "auto" alone. DISTINCT drops
    // a pair met through several sets, but a lemma can recur under another pos.
    query.prepare(QStringLiteral(
        "SELECT DISTINCT pos, lemma FROM words, senses, synsets   WHERE words.wordid = "
        "senses.wordid     AND lemma != :lemma1     AND senses.synsetid = synsets.synsetid     "
        "AND synsets.synsetid IN(       SELECT synsets.synsetid         FROM words, senses, "
        "synsets         WHERE words.wordid = senses.wordid           AND senses.synsetid = "
        "synsets.synsetid           AND lemma = :lemma2     );"));
    // The same word is bound twice: the first excludes it from the result, the second finds its
    // sets.
    query.bindValue(QStringLiteral(":lemma1"), lemma);
    query.bindValue(QStringLiteral(":lemma2"), lemma);
    // A failed query looks to the caller like a word without synonyms.
    if (!query.exec())
        return result;
    while (query.next())
        result.append(QVariantMap{{QStringLiteral("category"), query.value(0)},
                                  {QStringLiteral("synonym"), query.value(1)}});
    return result;
}
