#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// Asks the version endpoint whether a newer version of the application exists. The check blocks
// its caller in a local event loop until the endpoint has answered, the request has failed or the
// time-out has passed, whichever comes first.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    // How long a check waits for the endpoint, in milliseconds.
    static constexpr int DefaultTimeout = 5000;

    explicit VersionCheck(const QUrl &endpoint = defaultEndpoint(), QObject *parent = nullptr);

    // The endpoint chosen when the application was built; empty unless the build set one.
    static QUrl defaultEndpoint();

    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

    // True unless the endpoint's answer is a JSON object holding "auth_service" 2,
    // "project_service" 3 and "tessaro_service" 7; so also true when no answer could be read
    // (no endpoint, unreachable, refused, silent past the time-out, not a JSON object).
    bool checkForUpdate();
    // Whether the last check read a JSON object from the endpoint.
    bool answerRead() const { return m_answerRead; }

private:
    QNetworkAccessManager m_network;
    QUrl m_endpoint;
    int m_timeout = DefaultTimeout;
    bool m_answerRead = false;
};
