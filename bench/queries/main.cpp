// The id list of 100,000 codings and the criteria motif list (1,000 motifs with all their codings)
// through DataHelper against a plain QWebSocket client that sends the same texts and parses the
// replies with QJsonDocument, each side on its own local service with its own copy of one
// generated project.
#include "dataaccess.h"
#include "generatedcopies.h"
#include "highlightquery.h"
#include "motifquery.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    return runOnGeneratedCopies(
        "queries", [](DataHelper &helper, BareServiceClient &bare) -> const char * {
            const QString ids = HighlightQuery::findIds();
            if (!compareWithBare(
                    "id list",
                    [&] {
                        return helper.getIds(ids, QStringLiteral("highlight"), QStringLiteral("id"))
                            .size();
                    },
                    [&] { return bareListSize(bare.request(ids), "highlightQueryList"); }, 100000))
                return "an id list is not complete";

            const QString criteria = MotifQuery::findWithHighlightsAndCriteria(QString(), QString(),
                                                                               QString(), -1);
            const QString name = QStringLiteral("motifQueryListWithHighlightsAndCriteria");
            if (!compareWithBare(
                    "criteria motif list",
                    [&] { return helper.rawQuery(criteria, name).toArray().size(); },
                    [&] {
                        return bareListSize(bare.request(criteria),
                                            "motifQueryListWithHighlightsAndCriteria");
                    },
                    1000))
                return "a motif list is not complete";
            return nullptr;
        });
}
