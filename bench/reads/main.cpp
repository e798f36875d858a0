// findAll<Highlight> of 100,000 codings through DataHelper against a plain QWebSocket client that
// sends the same query text and parses the reply with QJsonDocument, each side on its own local
// service with its own copy of one generated project.
#include "dataaccess.h"
#include "generatedcopies.h"
#include "highlight.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    return runOnGeneratedCopies(
        "reads", [](DataHelper &helper, BareServiceClient &bare) -> const char * {
            const QString text = craftQuery(Highlight::getTypeIdentifier(), "QueryList", {},
                                            Highlight::getAllNonAttachedFieldNames());
            if (!compareWithBare(
                    "find all codings", [&] { return helper.findAll<Highlight>().size(); },
                    [&] { return bareListSize(bare.request(text), "highlightQueryList"); }, 100000))
                return "a codings list is not complete";
            return nullptr;
        });
}
