#pragma once

#include <QLatin1Char>
#include <QLatin1String>
#include <QString>

#include <iterator>
#include <random>

namespace tessaro::bench {

// At least `size` characters of words from a short list, in lines of 60 to 200 characters,
// drawn from `random`.
inline QString wordLines(std::mt19937 &random, int size)
{
    static const char *const words[] = {"coding", "text", "source", "motif", "answer",
                                        "memo",   "the",  "of",     "and",   "interview",
                                        "field",  "note", "a",      "survey"};
    std::uniform_int_distribution<int> lineLength(60, 200);
    std::uniform_int_distribution<int> word(0, int(std::size(words)) - 1);
    QString text;
    text.reserve(size + 256);
    while (text.size() < size) {
        const int length = lineLength(random);
        QString line;
        while (line.size() < length) {
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += QLatin1String(words[word(random)]);
        }
        line.truncate(length);
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += line;
    }
    return text;
}

} // namespace tessaro::bench
