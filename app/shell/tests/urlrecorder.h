#pragma once

#include <QObject>
#include <QUrl>

// Stands in for the platform's URL handler: records the addresses that the program opens.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void openUrl(const QUrl &url) { urls.append(url); }
};
