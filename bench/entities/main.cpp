// Builds 100,000 codings from the service's JSON reply to a coding list query and compares the
// time with parsing the same reply alone.

#include "highlight.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int codingCount = 100000;
constexpr int rounds = 7;

QByteArray codingListReply()
{
    QByteArray text = "{\"data\":{\"highlightQueryList\":[";
    for (int i = 0; i < codingCount; ++i) {
        if (i > 0)
            text += ',';
        const int start = (i * 37) % 5000;
        text += "{\"id\":" + QByteArray::number(i + 1)
                + ",\"motifId\":" + QByteArray::number(i % 40 + 1)
                + ",\"sourceId\":" + QByteArray::number(i % 300 + 1)
                + ",\"questionId\":" + QByteArray::number(i % 7 + 1) + ",\"color\":\"#"
                + QByteArray::number(0x100000 + (i * 7919) % 0xefffff, 16) + "\",\"start\":"
                + QByteArray::number(start) + ",\"length\":" + QByteArray::number(i % 200 + 1)
                + ",\"author\":\"researcher" + QByteArray::number(i % 5)
                + "\",\"timestamp\":\"2024-0" + QByteArray::number(i % 9 + 1) + "-1"
                + QByteArray::number(i % 9) + "T1" + QByteArray::number(i % 10) + ":2"
                + QByteArray::number(i % 10) + ":3" + QByteArray::number(i % 10) + "Z\"}";
    }
    text += "]}}";
    return text;
}

double parseOnly(const QByteArray &text)
{
    QElapsedTimer timer;
    timer.start();
    const QJsonDocument document = QJsonDocument::fromJson(text);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (document.object().value("data").toObject().value("highlightQueryList").toArray().size()
        != codingCount)
        std::fprintf(stderr, "unexpected reply\n");
    return ms;
}

double parseAndBuild(const QByteArray &text)
{
    QElapsedTimer timer;
    timer.start();
    const QJsonDocument document = QJsonDocument::fromJson(text);
    const QJsonArray rows
        = document.object().value("data").toObject().value("highlightQueryList").toArray();
    QList<Highlight> codings;
    codings.reserve(rows.size());
    for (const QJsonValue &row : rows)
        codings.append(Highlight(row.toObject(), "highlightQueryList"));
    const double ms = timer.nsecsElapsed() / 1e6;
    const bool allValid = std::all_of(codings.cbegin(), codings.cend(),
                                      [](const Highlight &h) { return h.isValid(); });
    if (codings.size() != codingCount || !allValid)
        std::fprintf(stderr, "unexpected codings\n");
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("fieldExtractor.debug=false"));
    const QByteArray text = codingListReply();

    double ours = 1e300;
    double plain = 1e300;
    for (int round = 0; round < rounds; ++round) {
        plain = std::min(plain, parseOnly(text));
        ours = std::min(ours, parseAndBuild(text));
    }
    std::printf("highlights from json: ours %.1f ms, plain QJsonDocument parse %.1f ms, ratio %.2f\n",
                ours, plain, ours / plain);
    return 0;
}
