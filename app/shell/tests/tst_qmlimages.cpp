/*
 * Scans the QML and JavaScript files under :/qml as plain text, gathers the image file names they
 * mention into one set, and then looks each name up under :/qml/images. Because the search is
 * textual, a name assembled at run time from variables is not seen. Collecting first and checking
 * afterwards means that an image named in several documents is looked up once.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Every image that the QML documents name is compiled into the resources: literal
// "qrc:///qml/images/..." addresses, and the names handed to Utils.iconSource (with its
// "_pressed" form unless the call passes false) and Utils.iconSourceForTheme (with "_dark").
class QmlImagesTest : public QObject
{
    Q_OBJECT

private slots:
    void everyNamedImageIsInTheResources();
};

void QmlImagesTest::everyNamedImageIsInTheResources()
{
    const QRegularExpression literal(QStringLiteral("qrc:/+qml/images/([A-Za-z0-9_./-]+\\.png)"));
    // The argument pattern admits one level of inner parentheses, so iconSource(pick(a) ? "x" :
    // "y") is captured whole.
    const QRegularExpression call(
        QStringLiteral("\\b(iconSource|iconSourceForTheme)\\(([^()]*(?:\\([^()]*\\)[^()]*)*)\\)"));
    const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));

    QSet<QString> named;
    int documents = 0;
    QDirIterator files(QStringLiteral(":/qml"), QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.endsWith(QLatin1String(".qml")) && !path.endsWith(QLatin1String(".js")))
            continue;
        ++documents;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();)
            named.insert(match.next().captured(1));
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const QString arguments = found.captured(2);
            // The definitions in Utils.js name no image.
            if (arguments.startsWith(QLatin1String("iconName")))
                continue;
            const bool themed = found.captured(1) == QLatin1String("iconSourceForTheme");
            // A call ending in false contributes the base image alone: ("play", false) adds
            // play.png, while ("play") adds play_pressed.png too.
            const bool variantOff = arguments.trimmed().endsWith(QLatin1String("false"));
            for (auto name = quoted.globalMatch(arguments); name.hasNext();) {
                const QString base = name.next().captured(1);
                named.insert(base + QStringLiteral(".png"));
                if (!variantOff)
                    named.insert(
                        base
                        + (themed ? QStringLiteral("_dark.png") : QStringLiteral("_pressed.png")));
            }
        }
    }
    // An empty resource tree or a pattern that stopped matching would leave the final loop nothing
    // to check, and it would pass; these three checks prevent that.
    QVERIFY(documents > 10);
    QVERIFY(named.contains(QStringLiteral("splash.png")));
    QVERIFY(named.contains(QStringLiteral("tickbox-ticked.png")));
    for (const QString &image : qAsConst(named))
        QVERIFY2(QFile::exists(QStringLiteral(":/qml/images/") + image), qPrintable(image));
}

QTEST_GUILESS_MAIN(QmlImagesTest)
#include "tst_qmlimages.moc"
