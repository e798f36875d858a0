/*
 * Turns a search term and a list of criteria into marked excerpts, all inside one call to
 * search(). The term becomes a list of escaped alternatives that builds the finder, and the
 * criteria are sorted into motif, metadata and author conditions. Sources are then narrowed by
 * author and metadata, and their texts are taken either as whole answers or as the coded ranges
 * that meet the motif conditions. The finder runs over each of these texts. Criteria, sources and
 * finder are members shared by the steps, so they must be filled in that order; the finder stays
 * in place afterwards to mark extended excerpts.
 */
#include "sourcesearch.h"

#include "datahelper.h"
#include "helper.h"
#include "highlightquery.h"
#include "question.h"
#include "questionanswermainmodel.h"
#include "sourcemetadatamodel.h"
#include "sourcemodel.h"
#include "tpjfile.h"

#include <algorithm>

namespace Search {

namespace {

// The operator code of a criterion's text; -1 for an unknown text.
int operatorCode(const QString &text)
{
    // Both spellings of equality map to one code, so criteria written with "=" and "==" count as
    // the same when duplicates are looked for.
    static const QHash<QString, int> codes{{QStringLiteral("=="), Equal},
                                           {QStringLiteral("="), Equal},
                                           {QStringLiteral("!="), NotEqual},
                                           {QStringLiteral(">"), Greater},
                                           {QStringLiteral(">="), GreaterOrEqual},
                                           {QStringLiteral("<"), Less},
                                           {QStringLiteral("<="), LessOrEqual}};
    return codes.value(text, -1);
}

// -1, 0 or 1: numbers compare as numbers, everything else as text.
int compareValues(const QVariant &a, const QVariant &b)
{
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    // Both sides must convert for a numeric comparison, and numeric text converts too: "10"
    // against "9" gives 1. Against "9a" the same "10" is compared as text and gives -1, because
    // "1" sorts before "9". The text comparison is case sensitive.
    if (aNumber && bNumber)
        return x < y ? -1 : (x > y ? 1 : 0);
    const int result = QString::compare(a.toString(), b.toString());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool valuePasses(const QVariant &value, int op, const QVariant &wanted)
{
    const int order = compareValues(value, wanted);
    switch (op) {
    case Equal:
        return order == 0;
    case NotEqual:
        return order != 0;
    case Greater:
        return order > 0;
    case GreaterOrEqual:
        return order >= 0;
    case Less:
        return order < 0;
    case LessOrEqual:
        return order <= 0;
    // A code outside the enum, such as the -1 of an unknown operator, matches no value.
    default:
        return false;
    }
}

} // namespace

// Keeps the pointer without owning it. With a null file a search still emits its three signals,
// with an empty result list.
SourceSearch::SourceSearch(TPJFile *file, QObject *parent)
    : QObject(parent)
    , m_file(file)
{
}

void SourceSearch::reset()
{
    // Has to be cleared for each search: doSearch() stops when it is set, so a search without
    // matching sources would otherwise silence the next one. The source id and the join mode are
    // left alone here because search() assigns both before they are read.
    m_noResults = false;
    m_flags = 0;
    m_metadataCriteria.clear();
    m_motifCriteria.clear();
    m_includedAuthors.clear();
    m_excludedAuthors.clear();
    m_sources.clear();
    m_contextPattern = QRegExp();
    m_matchPattern = QRegExp();
    m_finder.reset();
}

QStringList SourceSearch::alternatives(const QString &term, const QStringList &synonyms, int flags)
{
    // The order matters, since the first ending that fits is the one cut off. "es" stands before
    // "s" and "edly" before "ly", so "codes" is cut to "cod" and "markedly" to "mark".
    static const QStringList endings{QStringLiteral("e"),   QStringLiteral("es"),
                                     QStringLiteral("ing"), QStringLiteral("s"),
                                     QStringLiteral("ed"),  QStringLiteral("edly"),
                                     QStringLiteral("ly")};
    QStringList result;
    const bool hasBlank = std::any_of(term.cbegin(), term.cend(),
                                      [](const QChar c) { return c.isSpace(); });
    if (!hasBlank && (flags & AlternativeEndings) && term.size() >= 4) {
        const QString word = term.toLower();
        QString stem = word;
        bool cut = false;
        for (const QString &ending : endings) {
            // The length check keeps the stem from becoming empty: the word "edly" is not cut by
            // "edly" itself but by "ly", which leaves "ed".
            if (word.endsWith(ending) && ending.size() < word.size()) {
                stem = word.left(word.size() - ending.size());
                cut = true;
                break;
            }
        }
        // A word that was cut comes back below as its stem plus the ending it lost, so only an
        // uncut word has to be added by itself. "walk" gives "walk", "walke", "walkes", "walking"
        // and so on; "coded" gives "code", "codes", "coding", "cods", "coded", "codedly" and
        // "codly".
        if (!cut)
            result.append(word);
        for (const QString &ending : endings)
            result.append(stem + ending);
    } else {
        result.append(term);
    }
    // Synonyms are taken as they are and get no alternative endings, whatever the flags say.
    result.append(synonyms);
    // Escaping comes last so that it covers term, endings and synonyms alike. The pattern builders
    // join these texts with "|" and rely on every other special character being literal by then.
    for (QString &alternative : result)
        alternative = QRegExp::escape(alternative);
    return result;
}

namespace {

// The group is needed for whole words: without it the first word boundary would apply to the first
// alternative only and the last boundary to the last one. The group does not capture, so the
// capture numbers of the surrounding pattern stay as they are.
QString joined(const QStringList &alternatives, int flags)
{
    const QString all = alternatives.join(QLatin1Char('|'));
    if (flags & SourceSearch::WholeWords)
        return QStringLiteral("\\b(?:") + all + QStringLiteral(")\\b");
    return all;
}

} // namespace

// The context groups do not capture, which leaves the match itself as capture 1. Each side takes
// from zero to ContextWords words, so a match at the very start or end of a text still fits.
QRegExp SourceSearch::contextPattern(const QStringList &alternatives, int flags)
{
    return QRegExp(QStringLiteral("(?:(?:\\S+\\s+)|(?:\\s+\\S+)){0,%1}(%2)"
                                  "(?:(?:\\S+\\s+)|(?:\\s+\\S+)){0,%3}")
                       .arg(ContextWords)
                       .arg(joined(alternatives, flags))
                       .arg(ContextWords),
                   Qt::CaseInsensitive, QRegExp::RegExp);
}

QRegExp SourceSearch::matchPattern(const QStringList &alternatives, int flags)
{
    return QRegExp(QStringLiteral("(%1)").arg(joined(alternatives, flags)), Qt::CaseInsensitive,
                   QRegExp::RegExp);
}

ExcerptFinder SourceSearch::excerptFinder(const QStringList &alternatives, int flags)
{
    return ExcerptFinder(alternatives, flags & WholeWords, ContextWords, MergeDistance);
}

QList<QPair<int, int>> SourceSearch::excerptRanges(const QString &text,
                                                   const QStringList &alternatives, int flags)
{
    return excerptFinder(alternatives, flags).excerptRanges(text);
}

namespace {

const QString &markOpen()
{
    static const QString tags = QStringLiteral("<b><u><font color=\"orange\">");
    return tags;
}

const QString &markClose()
{
    static const QString tags = QStringLiteral("</font></u></b>");
    return tags;
}

} // namespace

// Converts the finder's position and length into half-open pairs: a hit at 4 with length 3 becomes
// [4, 7).
QVector<QPair<int, int>> SourceSearch::matchRanges(const QString &text, const ExcerptFinder &finder)
{
    QVector<QPair<int, int>> ranges;
    for (const ExcerptFinder::Hit &hit : finder.marks(text))
        ranges.append({hit.position, hit.position + hit.length});
    return ranges;
}

QString SourceSearch::markMatches(const QString &text, const ExcerptFinder &finder)
{
    return QuestionAnswer::markedMarkup(text, matchRanges(text, finder), markOpen(), markClose());
}

void SourceSearch::search(const QString &term, int sourceId, const QStringList &synonyms,
                          const QList<QVariant> &criteria, int flags, bool isAndOperator)
{
    reset();
    emit searchStarted();
    // An empty term still sends an empty result and the finished signal, so a receiver sees the
    // same sequence of signals as after a full search. The finder stays unset, and
    // extendedResult() then returns its text without marks.
    if (term.isEmpty()) {
        emit searchResultsAvailable({});
        emit searchFinished();
        return;
    }
    m_flags = flags;
    m_orJoin = isAndOperator ? 0 : 1;
    const QStringList searched = alternatives(term, synonyms, flags);
    m_contextPattern = contextPattern(searched, flags);
    m_matchPattern = matchPattern(searched, flags);
    m_finder = excerptFinder(searched, flags);
    m_sourceId = sourceId;
    // Flags, join mode, finder, source id and criteria must all be in place before doSearch(),
    // which takes no arguments and reads them from the members.
    parseCriteria(criteria);
    QVariantList results;
    for (const QuestionAnswer &excerpt : doSearch())
        results.append(QVariant::fromValue(excerpt));
    emit searchResultsAvailable(results);
    emit searchFinished();
}

// Marks with the finder of the most recent search, so the marks follow that search's term and
// flags even if the excerpt came from an earlier one. Without a file the result is a
// default-constructed answer.
QuestionAnswer SourceSearch::extendedResult(int sourceId, int questionId, int start,
                                            int length) const
{
    if (!m_file)
        return QuestionAnswer();
    QuestionAnswer excerpt = m_file->partialAnswer(sourceId, questionId, start, length);
    if (excerpt.isValid() && m_finder)
        excerpt.setAnswer(markMatches(excerpt.textAnswer(), *m_finder));
    return excerpt;
}

void SourceSearch::parseCriteria(const QList<QVariant> &criteria)
{
    QList<QVariantMap> maps;
    for (const QVariant &criterion : criteria)
        maps.append(criterion.toMap());
    // The list of maps selects the other overload, which does the sorting.
    parseCriteria(maps);
}

void SourceSearch::parseCriteria(const QList<QVariantMap> &criteria)
{
    for (const QVariantMap &criterion : criteria) {
        bool isNumber = false;
        const int property = criterion.value(QStringLiteral("property")).toInt(&isNumber);
        // The kinds are tested in a fixed order and the first that fits wins: a motif flag
        // outranks a property number, and a property of 1 or more outranks an author flag. A
        // criterion that fits none is dropped silently.
        if (criterion.value(QStringLiteral("motif")).toBool())
            parseMotifCriterion(criterion);
        else if (isNumber && property >= 1)
            parseMetadataCriterion(criterion);
        else if (criterion.value(QStringLiteral("author")).toBool())
            parseAuthorCriterion(criterion);
    }
}

void SourceSearch::parseMotifCriterion(const QVariantMap &criterion)
{
    const int op = operatorCode(criterion.value(QStringLiteral("operator")).toString());
    // Motifs have no order, so only equality and inequality are accepted.
    if (op != Equal && op != NotEqual)
        return;
    const int motifId = criterion.value(QStringLiteral("value")).toInt();
    if (motifId < 1)
        return;
    // Keeps at most one criterion per motif. For motif 7 the sequence "=", "!=", "=" first adds
    // it, then removes it, then adds it again; a repeated "=" changes nothing.
    for (int i = 0; i < m_motifCriteria.size(); ++i) {
        if (m_motifCriteria.at(i).motifId != motifId)
            continue;
        if (m_motifCriteria.at(i).op == op)
            return;
        // "=" and "!=" of one motif cancel each other.
        m_motifCriteria.removeAt(i);
        return;
    }
    m_motifCriteria.append({motifId, op});
}

void SourceSearch::parseMetadataCriterion(const QVariantMap &criterion)
{
    const int op = operatorCode(criterion.value(QStringLiteral("operator")).toString());
    if (op < 0)
        return;
    const SourceMetadataFilterCriterion parsed{criterion.value(QStringLiteral("property")).toInt(),
                                               op, criterion.value(QStringLiteral("value"))};
    // An exact repeat of key, operator and value is dropped. Different conditions on one key are
    // kept, so a range such as ">= 10" with "< 20" can be expressed.
    for (const SourceMetadataFilterCriterion &existing : qAsConst(m_metadataCriteria)) {
        if (existing.keyId == parsed.keyId && existing.op == parsed.op
            && existing.value == parsed.value)
            return;
    }
    m_metadataCriteria.append(parsed);
}

// Operators other than equality and inequality are ignored. One author can end up in both sets;
// initSources() then leaves that author's sources out.
void SourceSearch::parseAuthorCriterion(const QVariantMap &criterion)
{
    const int op = operatorCode(criterion.value(QStringLiteral("operator")).toString());
    const QString author = criterion.value(QStringLiteral("value")).toString();
    if (op == Equal)
        m_includedAuthors.insert(author);
    else if (op == NotEqual)
        m_excludedAuthors.insert(author);
}

void SourceSearch::initSources()
{
    m_sources.clear();
    // A source has a single author, so under the AND join two required authors can't both be met
    // and the search ends before any source is read.
    if (m_includedAuthors.size() >= 2 && m_orJoin == 0) {
        m_noResults = true;
        return;
    }
    QList<Source> candidates;
    // A source id of 1 or more replaces the full list by that one source, which must still pass
    // the author checks below.
    if (m_sourceId >= 1)
        candidates.append(m_file->source(m_sourceId));
    else if (m_file->getSourceModel())
        candidates = m_file->getSourceModel()->items();
    for (const Source &source : qAsConst(candidates)) {
        if (!source.isValid())
            continue;
        // The author sets restrict the sources under either join: they are not weighed against
        // metadata or motif criteria, even when those are joined by OR.
        if (!m_includedAuthors.isEmpty() && !m_includedAuthors.contains(source.author()))
            continue;
        if (m_excludedAuthors.contains(source.author()))
            continue;
        m_sources.append(source);
    }
}

void SourceSearch::filterSources()
{
    QList<Source> kept;
    for (const Source &source : qAsConst(m_sources)) {
        if (sourceMatchesCriteria(source))
            kept.append(source);
    }
    m_sources = kept;
    // Setting the flag lets doSearch() return before any answers or codings are read.
    if (m_sources.isEmpty())
        m_noResults = true;
}

// A property may have several values, and one passing value is enough for a criterion. With the
// values A and B, both "== A" and "!= A" hold, the second because of B.
bool SourceSearch::sourceMatchesCriteria(const Source &source) const
{
    if (m_metadataCriteria.isEmpty())
        return true;
    const SourceMetadataModel *metadata = m_file->getSourceMetadataModel();
    for (const SourceMetadataFilterCriterion &criterion : m_metadataCriteria) {
        const QVariantList values = metadata ? metadata->values(source.sourceId(), criterion.keyId)
                                             : QVariantList();
        // A source without a value for the property meets only an inequality. The same applies to
        // every source when there is no metadata model.
        bool holds = values.isEmpty() && criterion.op == NotEqual;
        for (const QVariant &value : values) {
            if (valuePasses(value, criterion.op, criterion.value)) {
                holds = true;
                break;
            }
        }
        // Both joins stop early: AND at the first criterion that fails, OR at the first that
        // holds. Reaching the end therefore means that all held under AND and none under OR, which
        // is what the final return expresses.
        if (m_orJoin == 0 && !holds)
            return false;
        if (m_orJoin == 1 && holds)
            return true;
    }
    return m_orJoin == 0;
}

QList<QuestionAnswer> SourceSearch::getAnswers() const
{
    // Whole answers are searched only when neither the flag nor a motif criterion asks for
    // codings. With the flag alone the motif list is empty, and the join functions then accept
    // every coding.
    if (!(m_flags & CodedTextOnly) && m_motifCriteria.isEmpty()) {
        QList<QuestionAnswer> texts;
        const QuestionAnswerMainModel *answers = m_file->getQuestionAnswerModel();
        if (!answers)
            return texts;
        for (const Source &source : m_sources) {
            for (const QuestionAnswer &answer : answers->findForSourceId(source.sourceId())) {
                if (answer.length() > 0)
                    texts.append(answer);
            }
        }
        return texts;
    }
    return m_orJoin == 0 ? getAnswersForMotifCriteriaUsingANDJoin()
                         : getAnswersForMotifCriteriaUsingORJoin();
}

QHash<int, QList<Highlight>> SourceSearch::codingsOfSource(int sourceId) const
{
    // One read for all answers of the source, grouped per answer in the order that the reads
    // per answer give.
    QHash<int, QList<Highlight>> byQuestion;
    for (const Highlight &coding :
         m_file->dataHelper().queryList<Highlight>(HighlightQuery::findBySource(sourceId)))
        byQuestion[coding.questionId()].append(coding);
    // Sorted in place through the reference. The sort is stable, so codings that compare equal
    // keep the order of the query.
    for (QList<Highlight> &codings : byQuestion)
        std::stable_sort(codings.begin(), codings.end());
    return byQuestion;
}

// Each coding of an answer is reduced to the part of it that meets all motif criteria, and those
// parts become the texts to search. Parts that overlap without being equal stay separate, unlike
// under the OR join.
QList<QuestionAnswer> SourceSearch::getAnswersForMotifCriteriaUsingANDJoin() const
{
    QList<QuestionAnswer> texts;
    const QList<Question> questions = m_file->dataHelper().findAll<Question>();
    for (const Source &source : m_sources) {
        const QHash<int, QList<Highlight>> codingsByQuestion = codingsOfSource(source.sourceId());
        for (const Question &question : questions) {
            // A question without codings in this source yields an empty list here and so adds no
            // text.
            const QList<Highlight> codings = filterHighlightsForANDCriteria(
                codingsByQuestion.value(question.questionId()));
            QList<AdvancedRange> collected;
            for (const Highlight &coding : codings) {
                for (const AdvancedRange &range :
                     getOverlappingRangesMatchingMotifs(coding, codings)) {
                    // Two codings can lead to the same part. With "= 1" and "= 2", motif 1 on [0,
                    // 10) and motif 2 on [5, 15), each coding is cut to start 5, length 5; without
                    // this check the excerpts in it would be listed twice.
                    if (!collected.contains(range))
                        collected.append(range);
                }
            }
            for (const AdvancedRange &range : qAsConst(collected)) {
                const QuestionAnswer excerpt = m_file->partialAnswer(source.sourceId(),
                                                                     question.questionId(),
                                                                     range.start, range.length);
                if (excerpt.isValid())
                    texts.append(excerpt);
            }
        }
    }
    return texts;
}

QList<Highlight> SourceSearch::filterHighlightsForANDCriteria(const QList<Highlight> &codings) const
{
    if (m_motifCriteria.isEmpty())
        return codings;
    QSet<int> motifs;
    for (const MotifFilterCriterion &criterion : m_motifCriteria) {
        // With an inequality present every coding is needed: those of the excluded motif to be
        // subtracted, and those of other motifs as ranges to subtract from. With equalities alone,
        // codings of unnamed motifs are removed so that they can't serve as starting ranges.
        if (criterion.op == NotEqual)
            return codings;
        motifs.insert(criterion.motifId);
    }
    QList<Highlight> kept;
    for (const Highlight &coding : codings) {
        if (motifs.contains(coding.motifId()))
            kept.append(coding);
    }
    return kept;
}

// True means that the coding belongs to an excluded motif and can't itself supply a range.
bool SourceSearch::filterMotifOperatorNEQ(const Highlight &coding) const
{
    for (const MotifFilterCriterion &criterion : m_motifCriteria) {
        if (criterion.op == NotEqual && criterion.motifId == coding.motifId())
            return true;
    }
    return false;
}

QList<AdvancedRange> SourceSearch::getOverlappingRangesMatchingMotifs(
    const Highlight &coding, const QList<Highlight> &codings) const
{
    if (filterMotifOperatorNEQ(coding))
        return {};
    const AdvancedRange own{coding.start(), coding.length()};
    QList<Highlight> overlapping;
    for (const Highlight &other : codings) {
        // The coding is in the list too and is recognised by its id. Another coding over exactly
        // the same characters still counts as overlapping.
        if (other.getId() == coding.getId())
            continue;
        // Ranges are half-open, so codings that only touch don't overlap: [0, 10) and [10, 20)
        // fail the first test because 10 is not less than 10.
        if (other.start() < own.end() && own.start < other.start() + other.length())
            overlapping.append(other);
    }
    RangeBuilder builder(own);
    for (const MotifFilterCriterion &criterion : m_motifCriteria) {
        bool met = false;
        for (const Highlight &other : qAsConst(overlapping)) {
            const QList<AdvancedRange> current = builder.getRanges();
            // Stops once nothing is left to cut; a single range of length zero counts as nothing.
            if (current.isEmpty() || (current.size() == 1 && current.first().length == 0))
                break;
            if (other.motifId() != criterion.motifId)
                continue;
            met = true;
            const AdvancedRange range{other.start(), other.length()};
            if (criterion.op == Equal)
                builder.intersection(range);
            else
                builder.subtract(range);
        }
        // An equality fails when no overlapping coding has its motif, unless the coding itself has
        // that motif and so meets it alone. An inequality without an overlapping coding is met and
        // removes nothing.
        if (!met && criterion.op == Equal && criterion.motifId != coding.motifId())
            return {};
    }
    return builder.getRanges();
}

bool SourceSearch::highlightMatchesCriteriaWithORJoin(const Highlight &coding) const
{
    if (m_motifCriteria.isEmpty())
        return true;
    for (const MotifFilterCriterion &criterion : m_motifCriteria) {
        // Holds for an equality with the same motif and for an inequality with a different one.
        // With "= 3" or "!= 4", codings of motifs 3 and 5 pass and one of motif 4 does not.
        if ((criterion.op == Equal) == (criterion.motifId == coding.motifId()))
            return true;
    }
    return false;
}

QList<QuestionAnswer> SourceSearch::getAnswersForMotifCriteriaUsingORJoin() const
{
    QList<QuestionAnswer> texts;
    const QList<Question> questions = m_file->dataHelper().findAll<Question>();
    for (const Source &source : m_sources) {
        const QHash<int, QList<Highlight>> codingsByQuestion = codingsOfSource(source.sourceId());
        for (const Question &question : questions) {
            QList<QPair<int, int>> merged;
            for (const Highlight &coding : codingsByQuestion.value(question.questionId())) {
                if (!highlightMatchesCriteriaWithORJoin(coding))
                    continue;
                const int start = coding.start();
                const int end = start + coding.length();
                // Each coding is compared with the last merged range only, which requires codings
                // in ascending order of start. Touching ranges join as well: [0, 5) and [5, 9)
                // become [0, 9). The maximum keeps the longer end when a coding lies inside the
                // range, as [2, 4) does in [0, 10).
                if (merged.isEmpty() || start > merged.last().second)
                    merged.append({start, end});
                else
                    merged.last().second = std::max(merged.last().second, end);
            }
            for (const auto &[start, end] : qAsConst(merged)) {
                const QuestionAnswer excerpt = m_file->partialAnswer(source.sourceId(),
                                                                     question.questionId(), start,
                                                                     end - start);
                if (excerpt.isValid())
                    texts.append(excerpt);
            }
        }
    }
    return texts;
}

QList<QuestionAnswer> SourceSearch::doSearch()
{
    QList<QuestionAnswer> excerpts;
    // The one check of the file pointer for the whole run; the source and answer steps called from
    // here use it unchecked.
    if (!m_file)
        return excerpts;
    initSources();
    if (!m_noResults)
        filterSources();
    if (m_noResults)
        return excerpts;
    for (const QuestionAnswer &text : getAnswers())
        excerpts.append(doSearch(text));
    return excerpts;
}

// Requires the finder to be set, which search() does before it gets here; dereferencing it empty
// would be undefined.
QList<QuestionAnswer> SourceSearch::doSearch(const QuestionAnswer &text) const
{
    QList<QuestionAnswer> excerpts;
    const ExcerptFinder &finder = *m_finder;
    // Finds the matches again within the text it is handed, so the ranges count from the start of
    // that text and not from the start of the whole answer. It holds the finder by reference and
    // must not outlive this call.
    const auto marks = [&finder](const QString &excerpt) { return matchRanges(excerpt, finder); };
    for (const auto &[start, end] : finder.excerptRanges(text.textAnswer()))
        excerpts.append(text.markedExcerpt(start, end, marks, markOpen(), markClose()));
    return excerpts;
}

} // namespace Search
