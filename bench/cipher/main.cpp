// Encrypts and decrypts 1 MB of prose-like text and compares the encryption time with the
// time of the compression step alone.

#include "benchsupport.h"
#include "simplecrypt.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

// Times three steps on one generated text: compression alone, encryption to a string and
// decryption back. One timer is restarted before each step, and every run adds a value in
// milliseconds to each of three lists. The medians of the lists are printed, with encryption
// divided by compression as the ratio. An empty compression result or a failed round trip ends the
// program with 1 before any figure is printed.
QString makeText(int size)
{
    const QStringList words
        = QStringLiteral(
              "the of and to in a is that for it as was with be by on not he this are or his from at "
              "which but have an they you were her she there would their we him been has when who "
              "will more no if out so said what up its about into than them can only other new some "
              "could time these two may then do first any my now such like our over man me even most "
              "made after also did many before must through back years where much your way well down "
              "interview participant answered that the community garden gave them a sense of place")
              .split(QLatin1Char(' '));
    // The fixed seed yields the same words on each run of the program, so timings stay comparable.
    QRandomGenerator random(20261216);
    QString text;
    // The last word can overshoot: from size - 1, "participant" and a two-character ending reach
    // size + 12, which still fits without reallocation.
    text.reserve(size + 64);
    int sentence = 0;
    while (text.size() < size) {
        text += words.at(random.bounded(words.size()));
        // Counts words, not sentences: every 14th word gets a full stop, and about one in five of
        // those a line break.
        if (++sentence % 14 == 0)
            text += random.bounded(5) == 0 ? QStringLiteral(".\n") : QStringLiteral(". ");
        else
            text += QLatin1Char(' ');
    }
    text.truncate(size);
    return text;
}

} // namespace

using tessaro::bench::median;

int main()
{
    const QString text = makeText(1024 * 1024);
    // The text is pure ASCII, so this holds 1,048,576 bytes, one per character.
    const QByteArray utf8 = text.toUtf8();
    SimpleCrypt crypt(0x5ebe2294ecd0e0f0ull);

    constexpr int Runs = 7;
    std::vector<double> encryptTimes;
    std::vector<double> decryptTimes;
    std::vector<double> compressTimes;
    QElapsedTimer timer;
    for (int run = 0; run < Runs; ++run) {
        timer.start();
        const QByteArray packed = qCompress(utf8, 9);
        compressTimes.push_back(timer.nsecsElapsed() / 1e6);
        if (packed.isEmpty())
            return 1;

        timer.start();
        const QString cyphertext = crypt.encryptToString(text);
        encryptTimes.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        const QString plaintext = crypt.decryptToString(cyphertext);
        decryptTimes.push_back(timer.nsecsElapsed() / 1e6);

        // Checked after the last clock reading, so the comparison is in none of the times.
        if (plaintext != text || crypt.lastError() != SimpleCrypt::ErrorNoError) {
            std::fprintf(stderr, "round trip failed\n");
            return 1;
        }
    }

    const double encrypt = median(encryptTimes);
    const double decrypt = median(decryptTimes);
    const double compress = median(compressTimes);
    std::printf("cipher 1MB: encrypt %.1f ms, decrypt %.1f ms, qCompress alone %.1f ms, ratio %.2f\n",
                encrypt, decrypt, compress, encrypt / compress);
    return 0;
}
