/*
 * Exercises the controller class AppHelper on its own: construction, start-up arguments,
 * clipboard, colours, web pages and what QML reads of it. The slots that need an object build a
 * fresh one from two null pointers, while the static functions are called without one. The
 * overrides for the program folder, the web site and the manual address, like the region held by
 * API, belong to the process and not to a controller, so a slot sets what it needs before it
 * builds its controller. Qt Test runs the slots in the order of their declaration, and a function
 * ending in _data supplies the rows for its namesake.
 */
#include "api.h"
#include "apphelper.h"
#include "urlrecorder.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Global because a Qt message handler is a plain function that carries no object. It is cleared
// just before the handler goes in, so its size counts the messages of one construction.
QStringList g_log;

// Puts the category in front of the text, so that a comparison also proves which category a
// message was logged under: "appHelper" and "Failed to open ..." become one string.
void captureLog(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    g_log.append(QString::fromLatin1(context.category) + QLatin1Char(' ') + text);
}

// Opening for writing creates the file empty and cuts an existing one to nothing; the destructor
// closes it. The result is false where the folder is missing or not writable.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

// The controller's construction, start-up file, clipboard watch and small invokables.
class AppHelperTest : public QObject
{
    Q_OBJECT

private slots:
    // First: the "synonyms" connection is registered once per process, by the first controller.
    void missingSynonymsFileIsLogged();
    void startupFile_data();
    void startupFile();
    void clipboardSignals();
    void clearUserInvokedFile();
    void contrastFontColor_data();
    void contrastFontColor();
    void fixedValues();
    void webPages_data();
    void webPages();
    void qmlReads_data();
    void qmlReads();

private:
    // Shared by the slots and removed with the test object. The synonyms slot makes "bin" in it,
    // the start-up rows their files.
    QTemporaryDir m_folder;
};

void AppHelperTest::missingSynonymsFileIsLogged()
{
    const QString programFolder = m_folder.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(programFolder));
    AppHelper::setProgramFolderForTesting(programFolder);
    g_log.clear();
    // The handler covers the inner block alone, which includes the controller's destruction. The
    // former handler goes back before the comparisons, so that Qt Test's own output is not caught.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    {
        AppHelper controller(nullptr, nullptr);
    }
    qInstallMessageHandler(previous);

    // The database is looked for beside the program folder, not in it: for a program folder T/bin
    // the path is T/Resources/synonyms.db. T holds no such folder, hence the three "false" in the
    // message.
    const QString path
        = QDir(m_folder.path()).absoluteFilePath(QStringLiteral("Resources/synonyms.db"));
    QCOMPARE(g_log.size(), 1);
    QCOMPARE(g_log.first(), QStringLiteral("appHelper Failed to open synonyms db ") + path
                                + QStringLiteral(" \n\texists: false \n\tisFile: false"
                                                 " \n\tisReadable: false"));
}

void AppHelperTest::startupFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    const QString project = m_folder.filePath(QStringLiteral("Study.TPJ"));
    const QString folder = m_folder.filePath(QStringLiteral("x.tpj"));
    const QString text = m_folder.filePath(QStringLiteral("notes.txt"));
    QVERIFY(touch(project));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(touch(text));

    // The suffix counts in capitals too. A folder with the right suffix, a file with another
    // suffix and a path that does not exist each give an empty result.
    QTest::addRow("writable TPJ in capitals") << QStringList{"Tessaro", project} << project;
    QTest::addRow("folder named x.tpj") << QStringList{"Tessaro", folder} << QString();
    QTest::addRow("writable txt") << QStringList{"Tessaro", text} << QString();
    QTest::addRow("missing tpj") << QStringList{"Tessaro",
                                                m_folder.filePath(QStringLiteral("gone.tpj"))}
                                 << QString();
    // The last argument decides: text then project gives the project, project then text gives
    // nothing, although a usable project stands among the arguments.
    QTest::addRow("several, project last") << QStringList{"Tessaro", text, project} << project;
    QTest::addRow("several, project first") << QStringList{"Tessaro", project, text} << QString();
    QTest::addRow("none") << QStringList{"Tessaro"} << QString();
    // A path relative to the current folder comes back absolute, since the expected value is the
    // same absolute path as in the first row.
    QTest::addRow("relative path")
        << QStringList{"Tessaro", QDir::current().relativeFilePath(project)} << project;
}

void AppHelperTest::startupFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(AppHelper::startupFileFromArguments(arguments), expected);
}

void AppHelperTest::clipboardSignals()
{
    // Emptied before the controller exists, because the controller takes its first state from the
    // clipboard as it finds it.
    QGuiApplication::clipboard()->clear();
    AppHelper controller(nullptr, nullptr);
    QVERIFY(!controller.clipboardContainsText());
    QSignalSpy changes(&controller, &AppHelper::clipboardContainsTextChanged);

    controller.setClipboardText(QStringLiteral("first"));
    QTRY_COMPARE(changes.count(), 1);
    QVERIFY(controller.clipboardContainsText());
    // The signal tells of a change between text and no text, not of new text. The second text
    // leaves the state true, so the count has to stay at 1 even after the short wait for a late
    // signal.
    controller.setClipboardText(QStringLiteral("second"));
    QTest::qWait(20);
    QCOMPARE(changes.count(), 1);
    QGuiApplication::clipboard()->clear();
    QTRY_COMPARE(changes.count(), 2);
    QVERIFY(!controller.clipboardContainsText());
}

void AppHelperTest::clearUserInvokedFile()
{
    AppHelper controller(nullptr, nullptr);
    QSignalSpy changes(&controller, &AppHelper::userInvokedFileChanged);
    // Clearing an empty name is silent. Setting the name gives the first signal, the first clear
    // the second, and the repeated clear none, which makes 2.
    controller.clearUserInvokedFile();
    QCOMPARE(changes.count(), 0);
    controller.setUserInvokedFile(QStringLiteral("/tmp/a.tpj"));
    controller.clearUserInvokedFile();
    controller.clearUserInvokedFile();
    QCOMPARE(changes.count(), 2);
    QVERIFY(controller.userInvokedFile().isEmpty());
}

void AppHelperTest::contrastFontColor_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("expected");
    QTest::addRow("blue") << QColor(0, 0, 255) << QColor(Qt::white);
    QTest::addRow("yellow") << QColor(255, 255, 0) << QColor(Qt::black);
    QTest::addRow("white") << QColor(255, 255, 255) << QColor(Qt::black);
    QTest::addRow("black") << QColor(0, 0, 0) << QColor(Qt::white);
    // L = 1 - grey / 255: 0.502 for 127 (dark, white text), 0.498 for 128 (light).
    QTest::addRow("grey 127") << QColor(127, 127, 127) << QColor(Qt::white);
    QTest::addRow("grey 128") << QColor(128, 128, 128) << QColor(Qt::black);
}

void AppHelperTest::contrastFontColor()
{
    QFETCH(QColor, background);
    QFETCH(QColor, expected);
    QCOMPARE(AppHelper::contrastFontColorStatic(background), expected);
}

void AppHelperTest::fixedValues()
{
    AppHelper controller(nullptr, nullptr);
    QCOMPARE(controller.wsTimeout(), 60000);
    QCOMPARE(controller.memoColor(), QColor(255, 196, 67));
    QVERIFY(!controller.isTouchEnabledDevice());
    QVERIFY(!controller.isTestMode());
    QCOMPARE(controller.hostNotFoundErrorTr(QStringLiteral("example.org")),
             QStringLiteral("Host example.org not found"));
}

void AppHelperTest::webPages_data()
{
    // The page is the name of the invokable itself. goToWebsite is called without a return
    // argument, which is why webPages treats it apart from the three that answer with a bool.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("path");
    QTest::addRow("support") << "goToWebsite"
                             << "/support.html";
    QTest::addRow("account") << "manageAccount"
                             << "/account";
    QTest::addRow("projects") << "manageProjects"
                              << "/account/projects";
    QTest::addRow("reset") << "passwordReset"
                           << "/account/reset";
}

// Each page opens under the web-site address; a refusing handler gives false.
void AppHelperTest::webPages()
{
    QFETCH(QString, page);
    QFETCH(QString, path);
    AppHelper::setWebSiteForTesting(QStringLiteral("https://site.example"));
    AppHelper controller(nullptr, nullptr);
    UrlRecorder recorder;
    // The recorder takes the https addresses in place of a browser. Handlers are kept by scheme,
    // so the later address with another scheme does not reach it.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "openUrl");
    bool opened = false;
    if (page == QLatin1String("goToWebsite"))
        QVERIFY(QMetaObject::invokeMethod(&controller, "goToWebsite"));
    else
        QVERIFY(QMetaObject::invokeMethod(&controller, page.toLatin1().constData(),
                                          Q_RETURN_ARG(bool, opened)));
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://site.example") + path)});
    if (page != QLatin1String("goToWebsite"))
        QVERIFY(opened);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // Without a handler for the scheme the offscreen platform refuses.
    AppHelper::setWebSiteForTesting(QStringLiteral("nosuchscheme://site.example"));
    if (page != QLatin1String("goToWebsite")) {
        QVERIFY(QMetaObject::invokeMethod(&controller, page.toLatin1().constData(),
                                          Q_RETURN_ARG(bool, opened)));
        QVERIFY(!opened);
    }
    AppHelper::setWebSiteForTesting(QString());
}

void AppHelperTest::qmlReads_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    QTest::addRow("manual address") << "appHelper.manualUrl.toString()"
                                    << QVariant(QStringLiteral("https://manual.example/m.pdf"));
    QTest::addRow("region as a property") << "appHelper.region" << QVariant(QStringLiteral("EU"));
    QTest::addRow("region as a call")
        << "appHelper.currentRegion()" << QVariant(QStringLiteral("EU"));
}

// What QML documents read of the controller.
void AppHelperTest::qmlReads()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    AppHelper::setManualUrlForTesting(QStringLiteral("https://manual.example/m.pdf"));
    API::instance()->setCurrentRegion(QStringLiteral("EU"));
    // Declared before the engine and therefore destroyed after it: the engine's root context
    // refers to the controller as long as it lives.
    AppHelper controller(nullptr, nullptr);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("appHelper"), &controller);
    QQmlExpression reading(engine.rootContext(), nullptr, expression);
    const QVariant value = reading.evaluate();
    // An expression that fails also yields an invalid value; asking for the error first shows the
    // QML message instead of a bare mismatch.
    QVERIFY2(!reading.hasError(), qPrintable(reading.error().toString()));
    QCOMPARE(value, expected);
    AppHelper::setManualUrlForTesting(QString());
    API::instance()->setCurrentRegion(QString());
}

QTEST_MAIN(AppHelperTest)
#include "tst_apphelper.moc"
