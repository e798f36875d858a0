#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <bitset>

namespace Search {

// Finds the places of a search in one plain text in a single pass: where the searched
// alternatives occur, each with up to a number of context words on either side, as the search's
// context pattern run over the whole text finds them (leftmost start, then the longest match from
// there, and the next search after its end), the places up to a merge distance apart joined.
//
// The context pattern reads a word of context as a run of blanks (what its \s matches) and a run
// of other characters, in either order.
// Alternatives match ignoring case character by character, as the pattern compares them, and
// with whole words only between word boundaries.
class ExcerptFinder
{
public:
    // A place where an alternative matches: its start and length.
    struct Hit
    {
        int position = 0;
        int length = 0;
    };

    // `alternatives` are literal texts escaped for a regular expression, as the search builds
    // them.
    ExcerptFinder(const QStringList &alternatives, bool wholeWords, int contextWords,
                  int mergeDistance);

    // The places as [start, end) pairs, in order.
    QList<QPair<int, int>> excerptRanges(const QString &text) const;
    // Every place where an alternative matches in the text, by position; several alternatives
    // matching at one place give one hit each.
    QVector<Hit> hits(const QString &text) const;
    // The longest alternative matching at each place of the text found from left to right, the
    // search going on after it, as the search marks matches in an excerpt.
    QVector<Hit> marks(const QString &text) const;

    // The literal text that an alternative escaped for a regular expression stands for.
    static QString unescaped(const QString &escaped);

private:
    bool matchesAt(const QString &text, int position, const QString &alternative) const;
    // The context run found from `position` on: its start and end; start -1 when there is none.
    QPair<int, int> nextRun(const QString &text, const QVector<Hit> &found, int &next,
                            int position) const;

    // The literal alternatives, each character lowered, without repeats.
    QVector<QString> m_alternatives;
    // Per UTF-16 unit: whether it starts an alternative, ignoring case.
    std::bitset<65536> m_first;
    bool m_wholeWords = false;
    int m_contextWords = 0;
    int m_mergeDistance = 0;
    // An empty alternative, which matches at every place (with whole words, at every boundary).
    bool m_matchesEmpty = false;
};

} // namespace Search
