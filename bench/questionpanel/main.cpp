// Prints:
//   show source: ours X ms, plain text column Y ms, ratio R
//   scroll a 1 MB answer: ours X ms, plain Y ms, ratio R
//
// Medians of 3 (of 2 for the scroll: the slower one) on the xcb platform (an Xvfb of its own
// when DISPLAY is unset), against the real local service.
//
// Show source: a structured project whose one source has 20 answers of 50,000 characters with
// 5,000 codings and 200 memos. Ours runs from the change of CentralManager.currentSourceId that
// the text panel follows until a frame is swapped with every block loaded, every answer set and
// every block's codings and memos in its models (so painted). The reference runs, in the same
// window, from switching on a column of 20 plain TextEdits showing the same answers as rich text
// with the codings' colours as background spans, beside 5,000 plain Rectangle strips and 200
// plain Text notes at precomputed places, to its first frame swapped; its text and places are
// prepared before the clock.
//
// Scroll: a project of one answer of 1,000,000 characters with 5,000 codings shown in the panel;
// ours is 100 Page Down presses, each until its frame is swapped; the reference is a plain
// TextEdit of that text in a Flickable scrolled alike.

#include "benchfail.h"
#include "benchsupport.h"
#include "framedprocess.h"
#include "framewait.h"
#include "highlight.h"
#include "memo.h"
#include "projectgenerator.h"
#include "qmlregistration.h"
#include "questionanswer.h"
#include "sessionengine.h"
#include "tpjfile.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 3;
constexpr int ScrollRuns = 2;
constexpr int PageDowns = 100;

// The text panel, or with `reference` set the plain column of the same texts and strips.
const char HostDocument[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml/Components"
import "qrc:/qml/StructuredQuestion"

Window {
    id: window

    property bool panelShown: false
    // The plain column is built while plainBuilt holds and shown, in the panel's place, while
    // reference holds.
    property bool plainBuilt: false
    property bool reference: false
    property var texts: []
    property var strips: []
    property var notes: []
    readonly property alias panel: panelLoader.item
    readonly property alias plain: plainFlick

    width: 1000
    height: 760
    color: "black"

    Loader {
        id: panelLoader

        anchors.fill: parent
        active: window.panelShown
        visible: !window.reference
        sourceComponent: StructuredQuestionSourcePanel {}
    }

    Flickable {
        id: plainFlick

        anchors.fill: parent
        visible: window.reference
        contentHeight: plainColumn.height
        focus: window.reference

        function pageDown() {
            contentY = Math.min(contentY + height, Math.max(0, contentHeight - height))
        }

        Keys.onPressed: {
            if (event.key === Qt.Key_PageDown) {
                pageDown()
                event.accepted = true
            }
        }

        Item {
            width: plainFlick.width
            height: plainColumn.height

            Column {
                id: plainColumn

                x: 200
                width: parent.width - x

                Repeater {
                    model: window.plainBuilt ? window.texts : []

                    TextEdit {
                        width: plainColumn.width
                        readOnly: true
                        textFormat: TextEdit.RichText
                        wrapMode: TextEdit.WordWrap
                        color: "white"
                        font.pointSize: 13
                        text: modelData
                    }
                }
            }
            Repeater {
                model: window.plainBuilt ? window.strips : []

                Rectangle {
                    x: 150 + modelData.column * 8
                    y: modelData.y
                    width: 8
                    height: modelData.height
                    color: modelData.color
                }
            }
            Repeater {
                model: window.plainBuilt ? window.notes : []

                Text {
                    x: 0
                    y: modelData.y
                    width: 140
                    text: modelData.text
                    color: "yellow"
                }
            }
        }
    }
}
)";

// Runs events until `done` holds at a swapped frame (the time of that swap), after `start` was
// called at the clock's start; the milliseconds, or -1 when none came within a minute.
double untilFrame(QQuickWindow *window, const std::function<void()> &start,
                  const std::function<bool()> &done)
{
    return timeToFrame(
        window,
        [&] {
            start();
            window->update();
        },
        done);
}

void settleEvents(QQmlEngine &engine)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.collectGarbage();
}

// Codings and memos of every row of the panel's text items, summed; -1 while a block is missing
// or has no text yet.
int panelRows(QQuickItem *panel, bool memos)
{
    if (!panel || !panel->property("allLoaded").toBool())
        return -1;
    const int count = panel->property("answerCount").toInt();
    int rows = 0;
    for (int i = 0; i < count; ++i) {
        QVariant block;
        QMetaObject::invokeMethod(panel, "block", Q_RETURN_ARG(QVariant, block), Q_ARG(QVariant, i));
        auto *item = block.value<QQuickItem *>();
        if (!item || item->property("length").toInt() == 0)
            return -1;
        auto *text = item->property("mainTextArea").value<QObject *>();
        auto *model
            = text->property(memos ? "memosModel" : "highlightsModel").value<QAbstractItemModel *>();
        rows += model->rowCount();
    }
    return rows;
}

bool openStructured(TPJFile *session, const QString &path)
{
    bool opened = false;
    quietly([&] {
        const QJsonObject info{{QStringLiteral("name"), path}};
        opened = session->openProject(info, false, QString(), false, true)
                 && session->savePreference(QStringLiteral("___single_question"), 0)
                 && session->openProject(info, false, QString(), false, true);
    });
    return opened;
}

// The reference's rich text of one answer: its plain text with the codings' colours as
// background spans (the last coding over a character gives its colour).
QString colouredText(const QString &plain, const QList<Highlight> &codings)
{
    // Per character the index of its colour among `colours`; -1 for none.
    std::vector<int> colourAt(static_cast<std::size_t>(plain.size()), -1);
    QStringList colours;
    for (const Highlight &coding : codings) {
        const QString colour = coding.color().name();
        int index = colours.indexOf(colour);
        if (index < 0) {
            colours.append(colour);
            index = colours.size() - 1;
        }
        std::fill(colourAt.begin() + std::clamp(coding.start(), 0, plain.size()),
                  colourAt.begin() + std::clamp(coding.end(), 0, plain.size()), index);
    }
    QString html = QStringLiteral("<body style=\"white-space: pre-wrap;\">");
    int i = 0;
    while (i < plain.size()) {
        const int colour = colourAt[static_cast<std::size_t>(i)];
        int j = i;
        while (j < plain.size() && colourAt[static_cast<std::size_t>(j)] == colour)
            ++j;
        const QString run = plain.mid(i, j - i).toHtmlEscaped();
        if (colour < 0)
            html += run;
        else
            html += QStringLiteral("<span style=\"background-color:%1\">%2</span>")
                        .arg(colours.at(colour), run);
        i = j;
    }
    return html + QStringLiteral("</body>");
}

struct ReferenceData
{
    QVariantList texts;
    QVariantList strips;
    QVariantList notes;
};

ReferenceData referenceData(TPJFile *session, int sourceId)
{
    ReferenceData data;
    std::map<int, QString> colourOfMotif;
    QList<QuestionAnswer> answers;
    for (const QuestionAnswer &answer : session->dataHelper().findAll<QuestionAnswer>())
        if (answer.sourceId() == sourceId)
            answers.append(answer);
    std::sort(answers.begin(), answers.end(), [](const QuestionAnswer &a, const QuestionAnswer &b) {
        return a.questionId() < b.questionId();
    });
    double top = 0;
    for (const QuestionAnswer &answer : answers) {
        const QList<Highlight> codings = session->highlights(sourceId, answer.questionId());
        data.texts.append(colouredText(answer.textAnswer(), codings));
        const double height = answer.length() / 70.0 * 22;
        int column = 0;
        for (const Highlight &coding : codings) {
            data.strips.append(
                QVariantMap{{QStringLiteral("column"), column++ % 6},
                            {QStringLiteral("y"), top + coding.start() / 70.0 * 22},
                            {QStringLiteral("height"), std::max(22.0, coding.length() / 70.0 * 22)},
                            {QStringLiteral("color"), coding.color().name()}});
        }
        for (const Memo &memo : session->memos(sourceId, answer.questionId()))
            data.notes.append(QVariantMap{{QStringLiteral("y"), top + memo.start() / 70.0 * 22},
                                          {QStringLiteral("text"), memo.content()}});
        top += height;
    }
    return data;
}

} // namespace

int main(int argc, char *argv[])
{
    const Clock::time_point began = Clock::now();
    const auto phase = [&](const char *name) {
        if (!qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
            std::fprintf(stderr, "%s at %.0f ms\n", name, millisecondsSince(began));
    };
    FramedApplication application(argc, argv, "bench_questionpanel");
    if (!application.isReady())
        return 1;

    QTemporaryDir dir(QStringLiteral("/tmp/tessaro-bench-questionpanel-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder");
    const QString showPath = dir.filePath(QStringLiteral("show.tpj"));
    ProjectSize size;
    size.sources = 1;
    size.questions = 20;
    size.answerLength = 50000;
    size.codings = 5000;
    size.memos = 200;
    size.motifs = 50;
    size.metadataKeys = 0;
    size.groups = 0;
    size.chatMessages = 0;
    generateProject(showPath.toStdString(), size);
    const QString scrollPath = dir.filePath(QStringLiteral("scroll.tpj"));
    size.questions = 1;
    size.answerLength = 1000000;
    size.memos = 0;
    generateProject(scrollPath.toStdString(), size);

    phase("generated");
    registerQmlTypes();
    TPJFile *session = TPJFile::instance();
    session->init();
    bool connected = false;
    quietly([&] { connected = session->dataHelper().connectToServer(false); });
    if (!connected || !openStructured(session, showPath))
        return fail("cannot open the project");

    SessionEngine published(session);
    QQmlEngine &engine = published.engine();
    engine.rootContext()->setContextProperty(QStringLiteral("idManager"), nullptr);
    QQmlComponent host(&engine);
    host.setData(HostDocument, QUrl(QStringLiteral("qrc:/bench_questionpanel.qml")));
    if (host.isError())
        return fail(qPrintable(host.errorString()));
    std::unique_ptr<QObject> object(host.create());
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window)
        return fail(qPrintable(host.errorString()));
    window->show();
    waitForFrame(window);
    QObject *central = nullptr;
    {
        QQmlComponent probe(&engine);
        probe.setData("import QtQuick 2.15\nimport \"qrc:/qml/Components\"\n"
                      "QtObject { property var manager: CentralManager }",
                      QUrl(QStringLiteral("qrc:/bench_questionpanel_probe.qml")));
        std::unique_ptr<QObject> holder(probe.create());
        central = holder ? holder->property("manager").value<QObject *>() : nullptr;
    }
    if (!central)
        return fail("no central manager");

    phase("window shown");
    const ReferenceData data = referenceData(session, 1);
    window->setProperty("texts", data.texts);
    window->setProperty("strips", data.strips);
    window->setProperty("notes", data.notes);
    int codings = session->dataHelper().findAll<Highlight>().size();
    int memos = session->dataHelper().findAll<Memo>().size();
    window->setProperty("panelShown", true);

    const auto showPanel = [&] {
        central->setProperty("currentSourceId", -1);
        settleEvents(engine);
        waitForFrame(window, 200);
        auto *panel = window->property("panel").value<QQuickItem *>();
        return untilFrame(
            window, [&] { central->setProperty("currentSourceId", 1); },
            [&] { return panelRows(panel, false) == codings && panelRows(panel, true) == memos; });
    };
    const auto showReference = [&] {
        window->setProperty("panelShown", false);
        settleEvents(engine);
        waitForFrame(window, 200);
        const double elapsed = untilFrame(
            window,
            [&] {
                window->setProperty("plainBuilt", true);
                window->setProperty("reference", true);
            },
            [] { return true; });
        window->setProperty("reference", false);
        window->setProperty("plainBuilt", false);
        window->setProperty("panelShown", true);
        settleEvents(engine);
        return elapsed;
    };
    if (showPanel() < 0 || showReference() < 0)
        return fail("the panel did not show");
    std::vector<double> ours, plain;
    for (int run = 0; run < Runs; ++run) {
        const double panel = showPanel();
        const double reference = showReference();
        if (panel < 0 || reference < 0)
            return fail("no frame");
        ours.push_back(panel);
        plain.push_back(reference);
    }
    printComparison("show source", "plain text column", ours, plain);
    phase("shown");

    // Scrolling one long answer.
    central->setProperty("currentSourceId", -1);
    settleEvents(engine);
    if (!openStructured(session, scrollPath))
        return fail("cannot open the long answer's project");
    codings = session->dataHelper().findAll<Highlight>().size();
    memos = 0;
    ReferenceData longData = referenceData(session, 1);
    longData.strips.clear();
    window->setProperty("texts", longData.texts);
    window->setProperty("strips", QVariantList());
    window->setProperty("notes", QVariantList());
    const auto pageDown = [&](QQuickItem *target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    };
    // Both sides are made once and shown in turn; each run scrolls from the top.
    const auto scroll = [&](QQuickItem *flick) {
        flick->setProperty("contentY", 0);
        waitForFrame(window, 500);
        double total = 0;
        for (int i = 0; i < PageDowns; ++i) {
            const double step = untilFrame(
                window, [&] { pageDown(flick); }, [] { return true; });
            if (step < 0)
                return -1.0;
            total += step;
        }
        return total;
    };
    phase("long answer opened");
    if (showPanel() < 0)
        return fail("the long answer did not show");
    phase("long answer shown");
    window->setProperty("plainBuilt", true);
    settleEvents(engine);
    waitForFrame(window, 20000);
    phase("plain long answer built");
    auto *panelFlick = window->property("panel")
                           .value<QQuickItem *>()
                           ->property("flickable")
                           .value<QQuickItem *>();
    auto *plainFlick = window->property("plain").value<QQuickItem *>();
    const auto scrollOurs = [&] {
        window->setProperty("reference", false);
        return scroll(panelFlick);
    };
    const auto scrollPlain = [&] {
        window->setProperty("reference", true);
        return scroll(plainFlick);
    };
    std::vector<double> scrolledOurs, scrolledPlain;
    for (int run = 0; run < ScrollRuns; ++run) {
        const double panel = scrollOurs();
        const double reference = scrollPlain();
        if (panel < 0 || reference < 0)
            return fail("no frame while scrolling");
        scrolledOurs.push_back(panel);
        scrolledPlain.push_back(reference);
    }
    printComparison("scroll a 1 MB answer", "plain", scrolledOurs, scrolledPlain);
    object.reset();
    quietly([&] { session->closeAndReset(); });
    return 0;
}
