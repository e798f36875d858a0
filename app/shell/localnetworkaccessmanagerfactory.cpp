/*
 * Decides by address scheme in the one virtual function through which a manager's requests of
 * every kind pass. A refused request still yields a reply object, so callers handle it like any
 * failed load.
 */
#include "localnetworkaccessmanagerfactory.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace {

class LocalNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        // An empty scheme, as in a relative address, is refused like "http". The substitute
        // request carries none of the original's headers.
        const QString scheme = request.url().scheme().toLower();
        if (scheme == QLatin1String("qrc") || scheme == QLatin1String("file")
            || scheme == QLatin1String("data"))
            return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        // An address without a scheme makes the manager answer with an error reply.
        return QNetworkAccessManager::createRequest(operation, QNetworkRequest(QUrl()),
                                                    outgoingData);
    }
};

} // namespace

QNetworkAccessManager *LocalNetworkAccessManagerFactory::create(QObject *parent)
{
    return new LocalNetworkAccessManager(parent);
}
