#pragma once

#include "excerptfinder.h"
#include "highlight.h"
#include "questionanswer.h"
#include "rangebuilder.h"
#include "source.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRegExp>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <optional>

class TPJFile;

namespace Search {

// Operator codes of the search criteria.
enum Operator {
    Equal = 0,
    NotEqual = 1,
    Greater = 2,
    GreaterOrEqual = 3,
    Less = 4,
    LessOrEqual = 5,
};

// A condition on the values of one source property.
struct SourceMetadataFilterCriterion
{
    int keyId = 0;
    int op = Equal;
    QVariant value;
};

// A condition on the codings of one motif.
struct MotifFilterCriterion
{
    int motifId = 0;
    int op = Equal;
};

// Finds a word or phrase in the answer texts of the open project and hands back the places found
// as excerpts with the matches marked. The search runs to its end inside search() and reads the
// answers and codings with blocking service calls; its three signals are emitted from within.
class SourceSearch : public QObject
{
    Q_OBJECT

public:
    enum Flag {
        WholeWords = 1,
        CodedTextOnly = 2,
        AlternativeEndings = 4,
    };

    static constexpr int MergeDistance = 40;
    static constexpr int ContextWords = 5;

    explicit SourceSearch(TPJFile *file, QObject *parent = nullptr);

    // Runs one search: results, as QuestionAnswer excerpts, in the order of the sources, their
    // answers and the places in each answer. A source id of 1 or more limits it to that source.
    void search(const QString &term, int sourceId, const QStringList &synonyms,
                const QList<QVariant> &criteria, int flags, bool isAndOperator);
    // The excerpt [start, start + length) of that answer, marked with the last search's matches.
    QuestionAnswer extendedResult(int sourceId, int questionId, int start, int length) const;
    // Forgets the last search's criteria, sources, flags and patterns.
    void reset();

    // The literal texts searched for the term: its alternative endings (flag 4, one word of at
    // least four characters) or the term itself, then the synonyms; each escaped.
    static QStringList alternatives(const QString &term, const QStringList &synonyms, int flags);
    // The match with up to five words of context on each side, and the match alone.
    static QRegExp contextPattern(const QStringList &alternatives, int flags);
    static QRegExp matchPattern(const QStringList &alternatives, int flags);
    // The places of one plain text as [start, end) pairs, as the context pattern of these
    // alternatives run over the whole text gives them, matches up to MergeDistance apart joined.
    static QList<QPair<int, int>> excerptRanges(const QString &text,
                                                const QStringList &alternatives, int flags);
    // The finder of those places and of the matches to mark.
    static ExcerptFinder excerptFinder(const QStringList &alternatives, int flags);
    // The plain text, escaped, with each of its matchRanges set in bold, underlined orange, in
    // the pre-wrap body; it reads back to the same plain text.
    static QString markMatches(const QString &text, const ExcerptFinder &finder);
    // The matches to mark in a text as [start, end) pairs: from the left, the longest alternative
    // at each place, the search going on after it.
    static QVector<QPair<int, int>> matchRanges(const QString &text, const ExcerptFinder &finder);

    QList<MotifFilterCriterion> motifCriteria() const { return m_motifCriteria; }
    QList<SourceMetadataFilterCriterion> metadataCriteria() const { return m_metadataCriteria; }
    QSet<QString> includedAuthors() const { return m_includedAuthors; }
    QSet<QString> excludedAuthors() const { return m_excludedAuthors; }

signals:
    void searchStarted();
    void searchResultsAvailable(const QVariantList &results);
    void searchFinished();

private:
    void initSources();
    void filterSources();
    bool sourceMatchesCriteria(const Source &source) const;
    void parseCriteria(const QList<QVariant> &criteria);
    void parseCriteria(const QList<QVariantMap> &criteria);
    void parseMotifCriterion(const QVariantMap &criterion);
    void parseMetadataCriterion(const QVariantMap &criterion);
    void parseAuthorCriterion(const QVariantMap &criterion);
    QList<QuestionAnswer> getAnswers() const;
    QList<QuestionAnswer> getAnswersForMotifCriteriaUsingANDJoin() const;
    QList<QuestionAnswer> getAnswersForMotifCriteriaUsingORJoin() const;
    QList<Highlight> filterHighlightsForANDCriteria(const QList<Highlight> &codings) const;
    QList<AdvancedRange> getOverlappingRangesMatchingMotifs(const Highlight &coding,
                                                            const QList<Highlight> &codings) const;
    bool highlightMatchesCriteriaWithORJoin(const Highlight &coding) const;
    bool filterMotifOperatorNEQ(const Highlight &coding) const;
    QList<QuestionAnswer> doSearch();
    QList<QuestionAnswer> doSearch(const QuestionAnswer &text) const;
    // The sorted codings of each answer of the source, by question id.
    QHash<int, QList<Highlight>> codingsOfSource(int sourceId) const;

    TPJFile *m_file;
    QList<SourceMetadataFilterCriterion> m_metadataCriteria;
    QList<MotifFilterCriterion> m_motifCriteria;
    QSet<QString> m_includedAuthors;
    QSet<QString> m_excludedAuthors;
    QList<Source> m_sources;
    int m_sourceId = 0;
    bool m_noResults = false;
    int m_orJoin = 1;
    int m_flags = 0;
    QRegExp m_contextPattern;
    QRegExp m_matchPattern;
    // Finds what both patterns find, in one pass over a text.
    std::optional<ExcerptFinder> m_finder;
};

} // namespace Search
