// Derives the plain text of a 1 MB HTML answer and cuts 1,000 excerpts from it, and compares
// that with the time the HTML parser alone takes for the same markup.

#include "benchsupport.h"
#include "questionanswer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <gumbo.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds deterministic HTML, then times two ways of handling it over five runs: parsing and
// freeing the tree with Gumbo alone, and building a QuestionAnswer from the same markup and
// cutting excerpts from it. The markup is made once, before any clock starts, so both sides see
// identical input. Each run fills one slot in both time lists, and their medians give the printed
// ratio. The fixed seed keeps the markup the same from one execution to the next.
QString makeHtml(int size)
{
    const QStringList words
        = QStringLiteral(
              "the of and to in a is that for it as was with be by on not he this are or his from at "
              "which but have an they you were her she there would their we him been has when who "
              "interview participant answered community garden gave them sense place Grüße café")
              .split(QLatin1Char(' '));
    QRandomGenerator random(20261216);
    auto sentence = [&] {
        QString text;
        // bounded() excludes its upper limit, so a sentence has 6 to 19 words.
        const int count = 6 + random.bounded(14);
        for (int i = 0; i < count; ++i) {
            QString word = words.at(random.bounded(words.size()));
            // Four of the 30 outcomes change the word, so about 13% of the words carry inline
            // markup or an entity and the rest stay plain.
            switch (random.bounded(30)) {
            case 0:
                word = QLatin1String("<b>") + word + QLatin1String("</b>");
                break;
            case 1:
                word = QLatin1String("<i>") + word + QLatin1String("</i>");
                break;
            case 2:
                word = QLatin1String("<span style=\"color:#333\">") + word
                       + QLatin1String("</span>");
                break;
            case 3:
                word += QLatin1String(" &amp;");
                break;
            default:
                break;
            }
            text += word + QLatin1Char(' ');
        }
        return text + QLatin1String(". ");
    };
    QString html = QStringLiteral("<html><head></head><body>");
    // The size counts UTF-16 units and is tested only between blocks, so the result runs past it
    // by part of the last block plus the closing tags.
    while (html.size() < size) {
        switch (random.bounded(8)) {
        case 0:
            html += QLatin1String("<ul><li>") + sentence() + QLatin1String("</li><li>") + sentence()
                    + QLatin1String("</li></ul>");
            break;
        case 1:
            html += QLatin1String("<h2>") + sentence() + QLatin1String("</h2>");
            break;
        default:
            html += QLatin1String("<p>") + sentence() + sentence() + QLatin1String("<br>")
                    + sentence() + QLatin1String("</p>\n");
            break;
        }
    }
    return html + QLatin1String("</body></html>");
}

} // namespace

using tessaro::bench::median;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString html = makeHtml(1024 * 1024);
    const QByteArray utf8 = html.toUtf8();

    constexpr int Runs = 5;
    constexpr int Excerpts = 1000;
    std::vector<double> oursTimes;
    std::vector<double> parseTimes;
    QElapsedTimer timer;
    for (int run = 0; run < Runs; ++run) {
        timer.start();
        GumboOptions options = kGumboDefaultOptions;
        // With a limit of zero the parser keeps no list of parse errors, so their bookkeeping
        // stays out of the reference time.
        options.max_errors = 0;
        GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(),
                                                       static_cast<size_t>(utf8.size()));
        // Freeing the tree is part of the measured time, and it needs the same options because
        // they hold the deallocator.
        gumbo_destroy_output(&options, output);
        parseTimes.push_back(timer.nsecsElapsed() / 1e6);

        QRandomGenerator random(run + 1);
        qint64 characters = 0;
        timer.start();
        // A new answer is built on the clock in every run, so no run profits from text derived in
        // an earlier one.
        const QuestionAnswer answer(1, 1, 1, QStringLiteral("bench"), html, QDateTime());
        const int length = answer.length();
        for (int i = 0; i < Excerpts; ++i) {
            const int from = random.bounded(length);
            // An excerpt spans 20 to 2019 positions unless the end cuts it short: starting 5
            // before the end, it covers just those 5.
            const int to = std::min(length, from + 20 + random.bounded(2000));
            const QuestionAnswer excerpt(answer, from, to);
            characters += excerpt.textAnswer().size();
        }
        oursTimes.push_back(timer.nsecsElapsed() / 1e6);
        // Stops before a ratio is printed for an answer that yielded too little text or only empty
        // excerpts.
        if (length < 500000 || characters == 0) {
            std::fprintf(stderr, "unexpected answer text\n");
            return 1;
        }
    }

    const double ours = median(oursTimes);
    const double parse = median(parseTimes);
    std::printf("answer 1MB: ours %.1f ms, parse alone %.1f ms, ratio %.2f\n", ours, parse,
                ours / parse);
    return 0;
}
