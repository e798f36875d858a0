#pragma once

#include "guitest.h"
#include "quickitems.h"
#include "testenvironment.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class AppHelper;
class QQuickItem;
class QQuickWindow;

// Drives the whole application in the test's own process, as a user would: starts it, waits for
// its main window, and finds, clicks and types into the window's items by objectName, with real
// mouse and key events; file choosers are answered by typing into their name field.
//
// A test class derives from it and calls runApplication once per test function. A run needs its
// own settings folder (see testenvironment.h): without one it stops before the application starts.
class AppHarness : public QObject
{
    Q_OBJECT

public:
    enum class Ending {
        Exit,      // the event loop is left
        Terminate, // SIGTERM, when the steps passed
    };

    // Starts the application and runs `steps` once the main window shows; fails the test when the
    // steps fail or the program does not end with 0. `afterApplicationCreated` runs once the
    // application object exists, before the main window loads.
    void runApplication(const std::function<void(QQuickWindow *)> &steps,
                        const std::function<void()> &afterApplicationCreated = {},
                        Ending ending = Ending::Exit);
    // How long a run may take before the program is ended with code 3, in milliseconds.
    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }
    QQuickWindow *window() const { return m_window; }

    // The shown item of that name, waiting up to ten seconds for one: the one whose centre lies in
    // the window, else the first (a dialog that has just closed may still be on its way out under
    // the same name).
    QQuickItem *item(const QString &name);
    // Whether a shown item of that name is there now.
    bool shown(const QString &name);
    // Waits until the item rests in the window for two frames drawn in a row (a frame may take
    // seconds on a loaded machine) and returns its centre; `rested` says whether it came to rest.
    QPoint restingCentre(QQuickItem *target, bool *rested = nullptr);
    // Clicks (or double-clicks) the item where it rests, once it is enabled.
    void click(const QString &name, bool twice = false);
    void clickItem(QQuickItem *target, bool twice = false);
    // Clicks the enabled item of the main window that shows that text.
    void clickText(const QString &text);
    // Clicks the field and types the text over what it holds, again until it holds the text.
    void typeInto(const QString &name, const QString &text);
    QString text(const QString &name);
    // Keys go to the active window: a closed menu or chooser may have left none active (the
    // display has no window manager to give the focus back).
    void activateMainWindow();
    // The shown item with that text in a popup window that shows, and that window.
    QQuickItem *popupEntry(const QString &text, QQuickWindow **popup);
    // Clicks the entry with that text in the popup menu that shows.
    void chooseInPopup(const QString &entry);
    // Clicks the tool bar button and then the entry of the menu that it opens.
    void chooseFromMenu(const QString &button, const QString &entry);
    // Types the text into the file chooser's name field once the chooser shows, and accepts it; a
    // question whether to replace an existing file is answered with Yes.
    void chooseFile(const QString &typed);

    // Evaluates a script in the main window's scope (the central manager is reachable there).
    QVariant evaluate(const QString &script);
    AppHelper *controller();
    // The object that the main window's QML knows under that context name.
    QObject *contextObject(const QString &name);
    // The implementation that the main window's dialog base of that name holds, once it has
    // loaded.
    QObject *dialog(const QString &base);
    // Waits until the open dialog shows fully, as it does again after a project has closed.
    void waitForOpenDialog();
    // Shows the source with that id from the list of all sources.
    void showSource(int sourceId);
    // Saves the window's picture under that name, once what it shows has settled.
    void picture(const QString &name);

    // The sorted titles of the sources that the session lists.
    static QStringList sourceTitles();

private:
    QQuickWindow *m_window = nullptr;
    int m_timeLimit = 90000;
};
