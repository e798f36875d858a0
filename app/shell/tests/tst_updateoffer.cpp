#include "startup.h"
#include "support/httpsstandin.h"
#include "urlrecorder.h"
#include "versioncheck.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The update offer of the start-up against a local HTTPS stand-in of the version endpoint.
class UpdateOfferTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void offer_data();
    void offer();
    void acceptingOpensTheDownloadPage();

private:
    // Runs the offer; `onBox` gets the box if one is shown and must close it.
    bool runOffer(const QUrl &endpoint, const std::function<void(QMessageBox *)> &onBox,
                  bool *boxShown, qint64 *elapsed = nullptr);

    HttpsStandIn m_server;
    UrlRecorder m_recorder;
    const QUrl m_downloadPage = QUrl(QStringLiteral("https://download.example/tessaro"));
};

void UpdateOfferTest::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.trustInProcess();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "openUrl");
}

// offerUpdate() does not return while a box is open, so the box is found and answered from a timer
// that fires inside the box's own event loop. A callback that left the box open would hang the
// test.
bool UpdateOfferTest::runOffer(const QUrl &endpoint,
                               const std::function<void(QMessageBox *)> &onBox, bool *boxShown,
                               qint64 *elapsed)
{
    *boxShown = false;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped first, because the callback may run events and the timer would then report the
        // same box again.
        watch.stop();
        *boxShown = true;
        onBox(box);
    });
    watch.start();
    // Started before the check is made, so the time covers the request as well as the answer to
    // the box.
    QElapsedTimer clock;
    clock.start();
    VersionCheck check(endpoint);
    const bool accepted = Startup::offerUpdate(check, m_downloadPage);
    if (elapsed)
        *elapsed = clock.elapsed();
    return accepted;
}

void UpdateOfferTest::offer_data()
{
    // The server's mode travels as a plain int and is cast back in offer().
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("boxExpected");

    QTest::addRow("current versions")
        << int(HttpsStandIn::Answer)
        << QByteArray(R"({"auth_service":2,"project_service":3,"tessaro_service":7})") << false;
    QTest::addRow("newer service")
        << int(HttpsStandIn::Answer)
        << QByteArray(R"({"auth_service":2,"project_service":3,"tessaro_service":8})") << true;
    // A valid object without versions counts as an update, unlike the two replies below, which are
    // no JSON object and give no offer.
    QTest::addRow("versions missing") << int(HttpsStandIn::Answer) << QByteArray("{}") << true;
    QTest::addRow("not JSON") << int(HttpsStandIn::Answer) << QByteArray("<html>") << false;
    QTest::addRow("JSON array") << int(HttpsStandIn::Answer) << QByteArray("[2,3,8]") << false;
    // The body is that of the newer service, so the refusal alone accounts for the missing box.
    QTest::addRow("refusing")
        << int(HttpsStandIn::Refuse)
        << QByteArray(R"({"auth_service":2,"project_service":3,"tessaro_service":8})") << false;
    QTest::addRow("silent") << int(HttpsStandIn::Silent) << QByteArray() << false;
}

void UpdateOfferTest::offer()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, body);
    QFETCH(bool, boxExpected);
    // Links recorded by an earlier row are cleared as well, since the recorder outlives the row.
    m_server.setMode(HttpsStandIn::Mode(mode), body);
    m_recorder.urls.clear();

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool boxShown = false;
    qint64 elapsed = 0;
    const bool accepted = runOffer(
        m_server.url(),
        [&](QMessageBox *box) {
            // The box is gone once the offer returns, so its properties are copied here and
            // compared later.
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            // Turns the default button's pointer back into its standard value, which can be
            // compared.
            defaultButton = box->standardButton(box->defaultButton());
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        },
        &boxShown, &elapsed);

    QCOMPARE(boxShown, boxExpected);
    QVERIFY(!accepted);
    QVERIFY(m_recorder.urls.isEmpty());
    // The silent server never answers, so the check has to give up by itself at its time limit;
    // the two seconds are slack for a slow machine.
    QVERIFY2(elapsed < VersionCheck::DefaultTimeout + 2000, qPrintable(QString::number(elapsed)));
    if (boxExpected) {
        QCOMPARE(title, QStringLiteral("Update available!"));
        QCOMPARE(text, QStringLiteral("We've got an update for you!\nDownload now?"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(defaultButton, QMessageBox::Yes);
    }
}

void UpdateOfferTest::acceptingOpensTheDownloadPage()
{
    m_server.setMode(HttpsStandIn::Answer,
                     R"({"auth_service":2,"project_service":3,"tessaro_service":8})");
    m_recorder.urls.clear();
    bool boxShown = false;
    // Return presses the default button, so this also shows that accepting is the default.
    const bool accepted = runOffer(
        m_server.url(), [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }, &boxShown);
    QVERIFY(boxShown);
    QVERIFY(accepted);
    QCOMPARE(m_recorder.urls, QList<QUrl>{m_downloadPage});

    // No endpoint and an unreachable one: no offer, no waiting for the bound.
    QTcpServer closed;
    // Listening and closing again yields a port number on which nothing is listening, so a
    // connection to it is refused at once.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl unreachable(QStringLiteral("https://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    for (const QUrl &endpoint : {QUrl(), unreachable}) {
        qint64 elapsed = 0;
        // No box is expected; rejecting one that does appear lets the test fail instead of hang.
        QVERIFY(!runOffer(
            endpoint, [](QMessageBox *box) { box->reject(); }, &boxShown, &elapsed));
        // runOffer() resets this flag on each call, so the true from the accepted offer above does
        // not linger.
        QVERIFY(!boxShown);
        QVERIFY2(elapsed < 2000, qPrintable(endpoint.toString()));
    }
}

QTEST_MAIN(UpdateOfferTest)
#include "tst_updateoffer.moc"
