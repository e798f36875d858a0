#pragma once

#include <QQmlNetworkAccessManagerFactory>

// Gives the QML engine network access managers that fetch nothing from the network: requests
// for anything but "qrc:", "file:" and "data:" addresses fail at once without connecting, so a
// remote image named in rich text stays unloaded.
class LocalNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
