// The motif canvas under real mouse events on the shared display, against the real local
// service with a project seeded through the session: hover, moves, rearranging, reparenting,
// pulling out, text drops, menus, the tool tip and the halo, with every change the canvas asks
// for recorded by a stand-in of the undo manager.

#include "canvassetup_p.h"
#include "highlight.h"
#include "idmanager.h"
#include "modelinstantiator.h"
#include "motif.h"
#include "motifmodel.h"
#include "tpjfile.h"

#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QVector>
#include <QtQuickTest>

// Stands in for the undo manager: the slots the canvas calls, each recorded as a map of the
// call's name and its arguments; nothing is changed.
class RecordingUndoManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoTextChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY redoTextChanged)

public:
    QVariantList calls() const { return m_calls; }
    int index() const { return 0; }
    bool canUndo() const { return false; }
    bool canRedo() const { return false; }
    QString undoText() const { return {}; }
    QString redoText() const { return {}; }

    Q_INVOKABLE void clear()
    {
        m_calls.clear();
        emit callsChanged();
    }

public slots:
    void undo() { record(QStringLiteral("undo")); }
    void redo() { record(QStringLiteral("redo")); }
    void clearStack() {}
    void addHighlight(const Highlight &highlight)
    {
        record(QStringLiteral("addHighlight"), {{QStringLiteral("highlight"), map(highlight)}});
    }
    void addHighlightToNewMotif(const Highlight &highlight, const Motif &motif)
    {
        record(QStringLiteral("addHighlightToNewMotif"),
               {{QStringLiteral("highlight"), map(highlight)},
                {QStringLiteral("motif"), map(motif)}});
    }
    void addMotif(const QVariantMap &motif)
    {
        record(QStringLiteral("addMotif"), {{QStringLiteral("motif"), motif}});
    }
    void updateMotif(const Motif &motif, const QVariantList &groups = {})
    {
        Q_UNUSED(groups)
        record(QStringLiteral("updateMotif"), {{QStringLiteral("motif"), map(motif)}});
    }
    void deleteMotif(int motifId)
    {
        record(QStringLiteral("deleteMotif"), {{QStringLiteral("motifId"), motifId}});
    }
    void duplicateMotif(int motifId)
    {
        record(QStringLiteral("duplicateMotif"), {{QStringLiteral("motifId"), motifId}});
    }
    void addMotifGroup(int motifId, int groupId)
    {
        record(QStringLiteral("addMotifGroup"),
               {{QStringLiteral("motifId"), motifId}, {QStringLiteral("groupId"), groupId}});
    }
    void deleteMotifGroup(int motifId, int groupId)
    {
        record(QStringLiteral("deleteMotifGroup"),
               {{QStringLiteral("motifId"), motifId}, {QStringLiteral("groupId"), groupId}});
    }

signals:
    void callsChanged();
    void indexChanged();
    void canUndoChanged();
    void canRedoChanged();
    void undoTextChanged();
    void redoTextChanged();

private:
    template<typename T>
    static QVariantMap map(const T &value)
    {
        QVariantMap result;
        const QMetaObject &meta = T::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            result.insert(QString::fromLatin1(property.name()), property.readOnGadget(&value));
        }
        return result;
    }

    void record(const QString &call, QVariantMap arguments = {})
    {
        arguments.insert(QStringLiteral("call"), call);
        m_calls.append(arguments);
        emit callsChanged();
    }

    QVariantList m_calls;
};

// Opens fresh projects on the real local service and seeds their motifs and codings through
// the session.
class CanvasProject : public QObject
{
    Q_OBJECT

public:
    // Opens a new project holding these motifs (maps of id, parent, title, x, y, color) and
    // per motif id the number of codings; false when the service refused.
    Q_INVOKABLE bool open(const QVariantList &motifs, const QVariantMap &codings)
    {
        TPJFile *session = TPJFile::instance();
        if (!session->dataHelper().isConnected() && !session->dataHelper().connectToServer(false))
            return false;
        const QString path = m_dir.filePath(QStringLiteral("canvas%1.tpj").arg(++m_projects));
        if (!session->openProject(QJsonObject{{QStringLiteral("name"), path}}, true, QString(),
                                  true, true))
            return false;
        const QDateTime time(QDate(2024, 5, 1), QTime(12, 0));
        for (const QVariant &entry : motifs) {
            const QVariantMap m = entry.toMap();
            session->saveMotif(
                Motif(m.value(QStringLiteral("id")).toInt(),
                      m.value(QStringLiteral("parent"), -1).toInt(),
                      QColor(m.value(QStringLiteral("color"), QStringLiteral("#c03030")).toString()),
                      m.value(QStringLiteral("title")).toString(),
                      m.value(QStringLiteral("description")).toString(), time, QStringLiteral("ann"),
                      m.value(QStringLiteral("x")).toInt(), m.value(QStringLiteral("y")).toInt()));
        }
        int next = 1;
        for (auto it = codings.cbegin(); it != codings.cend(); ++it) {
            for (int i = 0; i < it.value().toInt(); ++i, ++next) {
                session->saveHighlight(Highlight(next, it.key().toInt(), 1, 1, QColor(Qt::red),
                                                 10 * next, 5, 10 * next + 5, QStringLiteral("ann"),
                                                 time, 0, 0, 0, false));
            }
        }
        return session->getMotifModel()->rowCount() == motifs.size();
    }

    Q_INVOKABLE void filterByTitle(const QString &text)
    {
        TPJFile::instance()->filterMotifsByName(text);
    }

private:
    QTemporaryDir m_dir;
    int m_projects = 0;
};

// Grabs the open popup window (a menu's) as the display shows it: the screen's pixels where the
// popup lies, so that whatever the display composes over or instead of the popup is seen, not
// what the popup's own window would render.
class PopupGrabber : public QObject
{
    Q_OBJECT

public:
    // The popup's size, the share of its pixels that are dark (a menu that draws nothing shows
    // as a black box) and the share that are ink (the entries' text, set off from the menu's
    // background); the picture is saved under `path` unless it is empty. An empty map when no popup
    // is shown.
    Q_INVOKABLE QVariantMap grab(const QString &path) const
    {
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (!quick || !quick->isVisible() || quick->type() != Qt::Popup)
                continue;
            const QRect area = quick->geometry();
            const QImage image = quick->screen()
                                     ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
            if (!path.isEmpty())
                image.save(path);
            // Ink: pixels far from the menu's most common gray, its background.
            QVector<qint64> grays(256, 0);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    ++grays[qGray(image.pixel(x, y))];
            }
            const int background = int(std::max_element(grays.cbegin(), grays.cend())
                                       - grays.cbegin());
            qint64 dark = 0;
            qint64 ink = 0;
            for (int gray = 0; gray < 256; ++gray) {
                if (gray < 40)
                    dark += grays.at(gray);
                if (std::abs(gray - background) > 48)
                    ink += grays.at(gray);
            }
            const qint64 all = qMax<qint64>(1, qint64(image.width()) * image.height());
            return {{QStringLiteral("width"), image.width()},
                    {QStringLiteral("height"), image.height()},
                    {QStringLiteral("darkShare"), double(dark) / double(all)},
                    {QStringLiteral("inkShare"), double(ink) / double(all)}};
        }
        return {};
    }
};

class Setup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isTouchEnabledDevice READ isTouchEnabledDevice CONSTANT)

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        startCanvasQml();
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("tpjFile"), TPJFile::instance());
        context->setContextProperty(QStringLiteral("undoManager"), &m_undoManager);
        context->setContextProperty(QStringLiteral("instantiator"), &m_instantiator);
        context->setContextProperty(QStringLiteral("canvasProject"), &m_project);
        context->setContextProperty(QStringLiteral("popupGrabber"), &m_popupGrabber);
        context->setContextProperty(QStringLiteral("appHelper"), this);
        context->setContextProperty(QStringLiteral("screenshotFolder"),
                                    qEnvironmentVariable("TESSARO_SCREENSHOT_DIR"));
    }
    void cleanupTestCase() { TPJFile::instance()->closeAndReset(); }

public:
    // What the style and the shared state ask of the controller.
    Q_INVOKABLE void setCurrentAuthor(const QString &) {}
    bool isTouchEnabledDevice() const { return false; }

private:
    RecordingUndoManager m_undoManager;
    ModelInstantiator m_instantiator;
    CanvasProject m_project;
    PopupGrabber m_popupGrabber;
};

QUICK_TEST_MAIN_WITH_SETUP(canvasinteraction, Setup)
#include "tst_canvasinteraction.moc"
