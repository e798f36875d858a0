#pragma once

#include <QApplication>

class AppHelper;

// The application object. It turns the platform's requests to open a document (macOS file-open
// events) into the controller's start-up file.
class TessaroApplication : public QApplication
{
    Q_OBJECT

public:
    TessaroApplication(int &argc, char **argv);

    // The controller that receives opened files; not owned. Empty until the start-up sets it.
    void setController(AppHelper *controller) { m_controller = controller; }

    bool event(QEvent *event) override;

private:
    AppHelper *m_controller = nullptr;
};
