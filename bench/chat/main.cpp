// Prints:
//   open chat, 2,000 messages: ours X ms, plain list Y ms, ratio R
//   message to row: ours X us, bare Y us, ratio R
//
// Medians, both sides in the same run, on the xcb platform (an Xvfb of its own when DISPLAY is
// unset), the project files in memory (/dev/shm). Open chat: the main window with a project of
// 2,000 chat messages; from setting CentralManager.showChatPanel, with the panel's document
// loaded anew, until the frame that shows the last message with every message item in view
// built, against a plain ListView of one Text per message over the same model, at the same
// place and size, positioned at its end. Message to row: from taking a new message from the
// entity factory until the chat model holds the pushed row, against a bare WebSocket client
// that sends the id request and the save and reads both replies.

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "chatmodel.h"
#include "datahelper.h"
#include "graphqltext.h"
#include "projectgenerator.h"
#include "shellbench.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Messages = 2000;
constexpr int OpenRuns = 10;
constexpr int SendRuns = 200;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_chat: %s\n", what);
    return 1;
}

QQuickItem *itemAtIndex(QQuickItem *list, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                              Q_ARG(int, index));
    return item;
}

// Whether the list shows its last row, and every delegate in view holds its built item (a
// delegate that loads its item asynchronously has none until then).
bool showsEndBuilt(QQuickItem *list, bool loaders)
{
    QQuickItem *last = itemAtIndex(list, Messages - 1);
    if (!last || (loaders && !last->property("item").value<QObject *>()))
        return false;
    const qreal top = list->property("contentY").toReal();
    const qreal bottom = top + list->height();
    if (last->y() + last->height() > bottom + 1)
        return false;
    if (!loaders)
        return true;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    const QList<QQuickItem *> delegates = content->childItems();
    for (QQuickItem *delegate : delegates) {
        const bool inView = delegate->y() + delegate->height() > top && delegate->y() < bottom;
        if (inView && !delegate->property("item").value<QObject *>())
            return false;
    }
    return true;
}

const char PlainList[] = "import QtQuick 2.15\n"
                         "ListView {\n"
                         "    clip: true\n"
                         "    model: chatRows\n"
                         "    spacing: 10\n"
                         "    delegate: Text {\n"
                         "        width: ListView.view.width\n"
                         "        wrapMode: Text.Wrap\n"
                         "        textFormat: Text.PlainText\n"
                         "        text: model.author + \" - \" + model.message\n"
                         "    }\n"
                         "    Component.onCompleted: positionViewAtEnd()\n"
                         "    onCountChanged: positionViewAtEnd()\n"
                         "}\n";

int openChat(ShellBench &shell, QQuickWindow *window)
{
    QQuickItem *loader = findNamedItem(window->contentItem(), QStringLiteral("chatPanel"));
    if (!loader)
        return fail("no chat panel loader");
    const QUrl document = loader->property("source").toUrl();
    QQmlContext plainContext(shell.engine().rootContext());
    plainContext.setContextProperty(QStringLiteral("chatRows"), shell.file()->getChatModel());
    QQmlComponent plain(&shell.engine());
    plain.setData(PlainList, QUrl());

    std::vector<double> ours, theirs;
    for (int run = 0; run < OpenRuns; ++run) {
        shell.evaluate(QStringLiteral("CentralManager.showChatPanel = false"));
        loader->setProperty("source", QUrl());
        waitForFrame(window);

        Clock::time_point start = Clock::now();
        loader->setProperty("source", document);
        shell.evaluate(QStringLiteral("CentralManager.showChatPanel = true"));
        QQuickItem *list = nullptr;
        if (!waitUntil(
                [&] {
                    auto *panel = loader->property("item").value<QQuickItem *>();
                    list = panel ? findNamedItem(panel, QStringLiteral("messageList")) : nullptr;
                    return list && showsEndBuilt(list, true);
                },
                20000))
            return fail("the panel did not show its last message");
        waitForFrame(window);
        ours.push_back(millisecondsSince(start));

        shell.evaluate(QStringLiteral("CentralManager.showChatPanel = false"));
        waitForFrame(window);
        start = Clock::now();
        std::unique_ptr<QQuickItem> reference(
            qobject_cast<QQuickItem *>(plain.create(&plainContext)));
        if (!reference)
            return fail(qPrintable(plain.errorString()));
        reference->setParentItem(loader->parentItem());
        reference->setPosition(loader->position());
        reference->setSize(loader->size());
        if (!waitUntil([&] { return showsEndBuilt(reference.get(), false); }, 20000))
            return fail("the plain list did not show its last message");
        waitForFrame(window);
        theirs.push_back(millisecondsSince(start));
    }
    printComparison("open chat, 2,000 messages", "plain list", ours, theirs);
    return 0;
}

int messageToRow(ShellBench &shell, const QString &barePath)
{
    TPJFile *file = shell.file();
    ChatModel *model = file->getChatModel();
    ModelInstantiator instantiator;
    BareServiceClient bare;
    bool bareOpened = false;
    quietly([&] { bareOpened = bare.start() && bare.openProject(barePath); });
    if (!bareOpened)
        return fail("cannot open the bare side's project");

    std::vector<double> ours, theirs;
    for (int run = 0; run < SendRuns; ++run) {
        const int rows = model->rowCount();
        Clock::time_point start = Clock::now();
        ChatMessage message = instantiator.chatMessage();
        message.setAuthor(QStringLiteral("ann"));
        message.setMessage(QStringLiteral("A short message of the benchmark"));
        file->saveChatMessage(message);
        if (!waitUntil([&] { return model->rowCount() > rows; }, 10000))
            return fail("our message did not come back");
        ours.push_back(millisecondsSince(start) * 1000);

        start = Clock::now();
        const int id = bare.request(findMaxId(QStringLiteral("chatMessage"), true))
                           .value(QStringLiteral("data"))
                           .toObject()
                           .value(QStringLiteral("chatMessageMaxId"))
                           .toInt();
        ChatMessage bareMessage(id, QStringLiteral("A short message of the benchmark"),
                                QStringLiteral("ann"), QDateTime());
        if (id <= 0 || bare.request(saveMutation(bareMessage)).contains(QLatin1String("errors")))
            return fail("the bare side's save failed");
        theirs.push_back(millisecondsSince(start) * 1000);
    }
    const double x = median(ours), y = median(theirs);
    std::printf("message to row: ours %.0f us, bare %.0f us, ratio %.2f\n", x, y, x / y);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    WindowProcess process(argc, argv, "chat");
    if (const char *failed = process.failure())
        return fail(failed);
    const QTemporaryDir &scratch = process.scratch();
    armWatchdog(BenchSeconds, "bench_chat: not finished within the time limit");
    QSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);

    ProjectSize size;
    size.sources = 0;
    size.codings = 0;
    size.memos = 0;
    size.motifs = 0;
    size.questions = 1;
    size.metadataKeys = 0;
    size.groups = 0;
    size.chatMessages = Messages;
    const QString ours = scratch.filePath(QStringLiteral("chat.tpj"));
    const QString bare = scratch.filePath(QStringLiteral("bare.tpj"));
    generateProject(ours.toStdString(), size);
    generateProject(bare.toStdString(), size);

    // As start-up does: QML reads the session's models through these types.
    registerModelMetaTypes();
    ShellBench shell;
    TPJFile *file = shell.file();
    if (const char *failed = shell.showConnectedMainWindow())
        return fail(failed);
    QQuickWindow *window = shell.window();
    if (!shell.openInMainWindow(ours)
        || !waitUntil([&] { return file->getChatModel()->rowCount() == Messages; }))
        return fail("cannot open the chat project");
    shell.evaluate(QStringLiteral("CentralManager.currentAuthor = \"ann\""));

    const int result = openChat(shell, window);
    return result != 0 ? result : messageToRow(shell, bare);
}
