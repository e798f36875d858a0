#include "excerptfinder.h"

#include <algorithm>
#include <climits>

namespace Search {

namespace {

// What the context pattern's \s matches.
bool isBlank(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return u == ' ' || (u >= '\t' && u <= '\r');
    return c.isSpace();
}

// What a word boundary tells apart.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

bool wordAt(const QString &text, int position)
{
    return position >= 0 && position < text.size() && isWordCharacter(text.at(position));
}

bool isBoundary(const QString &text, int position)
{
    return wordAt(text, position - 1) != wordAt(text, position);
}

// Walks up to `words` words of context from `from` towards `limit` (forwards when limit lies
// after from, else backwards) and calls reached(p) for `from` and for every position p such that
// the text between from and p is a whole number of words, nearest first. A word is a run of one
// class of characters (blanks or others) followed by a run of the other class, read in the
// direction of the walk; a run may be shared by two words, the first ending where the second
// starts. The walk stops where no further word can be read.
template<typename Reached>
void walkContext(const QString &text, int from, int limit, int words, Reached reached)
{
    reached(from);
    const int step = limit >= from ? 1 : -1;
    const unsigned inWords = (2u << words) - 2u;
    // Bit k of `first`: in the first run of word k; of `second`: in its second run, where the
    // word may end.
    unsigned first = 0;
    unsigned second = 0;
    bool previousBlank = false;
    for (int position = from; position != limit; position += step) {
        const bool blank = isBlank(text.at(step > 0 ? position : position - 1));
        if (position == from) {
            first = 2u;
        } else if (blank == previousBlank) {
            // Both runs go on; a word that ended before this character may start the next one.
            first = (first | (second << 1)) & inWords;
        } else {
            // First runs turn into second runs; a word that ended here starts the next one.
            const unsigned started = (second << 1) & inWords;
            second = first;
            first = started;
        }
        previousBlank = blank;
        if (!first && !second)
            return;
        if (second)
            reached(position + step);
    }
}

// Whether the classes of the characters change at least `count` times between `from` and `to`.
bool changesAtLeast(const QString &text, int from, int to, int count)
{
    int changes = 0;
    for (int position = from + 1; position < to; ++position) {
        if (isBlank(text.at(position)) != isBlank(text.at(position - 1)) && ++changes >= count)
            return true;
    }
    return false;
}

} // namespace

ExcerptFinder::ExcerptFinder(const QStringList &alternatives, bool wholeWords, int contextWords,
                             int mergeDistance)
    : m_wholeWords(wholeWords)
    , m_contextWords(contextWords)
    , m_mergeDistance(mergeDistance)
{
    QVector<ushort> firsts;
    for (const QString &escaped : alternatives) {
        const QString literal = unescaped(escaped);
        if (literal.isEmpty()) {
            m_matchesEmpty = true;
            continue;
        }
        QString lowered;
        lowered.reserve(literal.size());
        for (const QChar c : literal)
            lowered += c.toLower();
        if (!m_alternatives.contains(lowered))
            m_alternatives.append(lowered);
        if (!firsts.contains(lowered.at(0).unicode()))
            firsts.append(lowered.at(0).unicode());
    }
    for (int unit = 0; unit < 65536; ++unit) {
        if (firsts.contains(QChar(static_cast<ushort>(unit)).toLower().unicode()))
            m_first.set(static_cast<std::size_t>(unit));
    }
}

QString ExcerptFinder::unescaped(const QString &escaped)
{
    QString literal;
    literal.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        if (escaped.at(i) == QLatin1Char('\\') && i + 1 < escaped.size())
            ++i;
        literal += escaped.at(i);
    }
    return literal;
}

bool ExcerptFinder::matchesAt(const QString &text, int position, const QString &alternative) const
{
    if (text.size() - position < alternative.size())
        return false;
    const QChar *at = text.constData() + position;
    for (int i = 0; i < alternative.size(); ++i) {
        if (at[i].toLower() != alternative.at(i))
            return false;
    }
    return !m_wholeWords || isBoundary(text, position + alternative.size());
}

QVector<ExcerptFinder::Hit> ExcerptFinder::hits(const QString &text) const
{
    QVector<Hit> found;
    const QChar *data = text.constData();
    const int size = text.size();
    for (int position = 0; position <= size; ++position) {
        const bool starts = position < size && m_first.test(data[position].unicode());
        if (!starts && !m_matchesEmpty)
            continue;
        if (m_wholeWords && !isBoundary(text, position))
            continue;
        if (m_matchesEmpty)
            found.append({position, 0});
        if (!starts)
            continue;
        for (const QString &alternative : m_alternatives) {
            if (matchesAt(text, position, alternative))
                found.append({position, alternative.size()});
        }
    }
    return found;
}

QVector<ExcerptFinder::Hit> ExcerptFinder::marks(const QString &text) const
{
    QVector<Hit> result;
    const QVector<Hit> found = hits(text);
    int position = 0;
    for (int i = 0; i < found.size();) {
        if (found.at(i).position < position) {
            ++i;
            continue;
        }
        Hit longest = found.at(i);
        for (++i; i < found.size() && found.at(i).position == longest.position; ++i)
            longest.length = std::max(longest.length, found.at(i).length);
        if (longest.length == 0)
            break;
        result.append(longest);
        position = longest.position + longest.length;
    }
    return result;
}

QPair<int, int> ExcerptFinder::nextRun(const QString &text, const QVector<Hit> &found, int &next,
                                       int position) const
{
    while (next < found.size() && found.at(next).position < position)
        ++next;
    if (next == found.size())
        return {-1, -1};

    // The leftmost start: the nearest place from which whole context words lead to a hit. A hit
    // further on can still be reached from before the start found so far, unless the text
    // between them changes class more often than the context words can span.
    int start = INT_MAX;
    for (int i = next; i < found.size(); ++i) {
        const int hit = found.at(i).position;
        if (i > next && found.at(i - 1).position == hit)
            continue;
        if (start != INT_MAX && changesAtLeast(text, start, hit, 2 * m_contextWords))
            break;
        walkContext(text, hit, position, m_contextWords,
                    [&start](int reached) { start = std::min(start, reached); });
    }

    // The longest match from there: over every hit that whole context words lead to, the hit
    // with the most context words after it.
    int end = start;
    int candidate = next;
    walkContext(text, start, text.size(), m_contextWords, [&](int reached) {
        while (candidate < found.size() && found.at(candidate).position < reached)
            ++candidate;
        for (int i = candidate; i < found.size() && found.at(i).position == reached; ++i) {
            walkContext(text, reached + found.at(i).length, text.size(), m_contextWords,
                        [&end](int after) { end = std::max(end, after); });
        }
    });
    return {start, end};
}

QList<QPair<int, int>> ExcerptFinder::excerptRanges(const QString &text) const
{
    QList<QPair<int, int>> result;
    if (text.isEmpty())
        return result;
    const QVector<Hit> found = hits(text);
    int next = 0;
    int position = 0;
    while (position <= text.size()) {
        const auto [start, end] = nextRun(text, found, next, position);
        if (start < 0)
            break;
        if (result.isEmpty() || start > result.last().second + m_mergeDistance)
            result.append({start, end});
        else
            result.last().second = end;
        position = end > start ? end : end + 1;
    }
    return result;
}

} // namespace Search
