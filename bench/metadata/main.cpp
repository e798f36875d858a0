// The source properties of a project with 25 keys of 4 values each, every one of 2,000 sources
// holding one value of each key (50,000 links):
// - properties reload: the end of a metadata batch until the key, value and link models hold
//   their rows again, against the same three list requests from a plain QWebSocket client
//   parsed with QJsonDocument, each side on its own local service with its own copy;
// - source switch: a new source id on the 25 link proxies of the properties panel (one per key),
//   against the same 25 filters as loops over a copy of the links.
#include "bareserviceclient.h"
#include "batchoperationmanager.h"
#include "benchsupport.h"
#include "dataaccess.h"
#include "generatedcopies.h"
#include "logoutput.h"
#include "projectgenerator.h"
#include "sessionproject.h"
#include "sourcemetadataproxymodel.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int reloadRuns = 7;
constexpr int switchRuns = 21;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_metadata: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tessaro::bench::dropLogOutputUnlessDebugging();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-metadata-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    tessaro::bench::ProjectSize size = tessaro::bench::sourcesOnly(2000, 10, 100);
    size.metadataKeys = 25;
    generateCopies(dir, size);
    const int keyCount = size.metadataKeys;
    const int valueCount = size.metadataKeys * 4;
    const int linkCount = size.sources * size.metadataKeys;

    BareServiceClient bare;
    if (!bare.start())
        return fail("cannot start the bare side's service");
    if (!bare.openProject(dir.filePath("bare.tpj")))
        return fail("cannot open the bare side's project");

    TPJFile *session = TPJFile::instance();
    session->init();
    if (!tessaro::bench::openOnSession(dir.filePath("ours.tpj")))
        return fail("cannot open our project");
    SourceMetadataKeyModel *keys = session->getSourceMetadataKeyModel();
    SourceMetadataValueModel *values = session->getSourceMetadataValueModel();
    SourceMetadataModel *links = session->getSourceMetadataModel();
    const auto complete = [&] {
        return keys->rowCount() == keyCount && values->rowCount() == valueCount
               && links->rowCount() == linkCount;
    };
    if (!complete())
        return fail("our models are not complete after the open");

    using namespace DataAccessDetail;
    const QStringList queries{findAllText<SourceMetadataKey>(), findAllText<SourceMetadataValue>(),
                              findAllText<SourceMetadata>()};
    std::vector<double> ours;
    std::vector<double> theirs;
    BatchOperationManager *batches = session->operationManager();
    for (int run = 0; run < reloadRuns; ++run) {
        batches->beginMetadataBatchUpdate();
        QElapsedTimer timer;
        timer.start();
        // The models reload on the batch's end before it returns.
        batches->endMetadataBatchUpdate();
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (!complete())
            return fail("our models are not complete after the batch");

        timer.start();
        int rows = 0;
        for (const QString &query : queries) {
            const QJsonObject data = bare.request(query).value(QLatin1String("data")).toObject();
            rows += data.begin()->toArray().size();
        }
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (rows != keyCount + valueCount + linkCount)
            return fail("the bare side's lists are not complete");
    }
    tessaro::bench::printComparison("properties reload", "bare", ours, theirs);

    // The properties panel: one proxy per key, all following the current source.
    QList<int> keyIds;
    for (const SourceMetadataKey &key : keys->items())
        keyIds.append(key.keyId());
    std::vector<std::unique_ptr<SourceMetadataProxyModel>> proxies;
    for (int keyId : keyIds) {
        proxies.push_back(std::make_unique<SourceMetadataProxyModel>());
        proxies.back()->setKeyId(keyId);
        proxies.back()->setSourceId(1);
    }
    QList<int> sourceIds;
    for (const Source &source : session->getSourceModel()->items())
        sourceIds.append(source.sourceId());
    const QList<SourceMetadata> copy = links->items();
    ours.clear();
    theirs.clear();
    for (int run = 0; run < switchRuns; ++run) {
        const int sourceId = sourceIds.at((run * 97 + 13) % sourceIds.size());
        QElapsedTimer timer;
        timer.start();
        for (const auto &proxy : proxies)
            proxy->setSourceId(sourceId);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        for (const auto &proxy : proxies) {
            if (proxy->rowCount() != 1)
                return fail("a proxy does not show the source's one link of its key");
        }

        timer.start();
        int shown = 0;
        for (int keyId : keyIds) {
            std::vector<int> rows;
            for (int row = 0; row < copy.size(); ++row) {
                const SourceMetadata &link = copy.at(row);
                if (link.sourceId() == sourceId && link.keyId() == keyId)
                    rows.push_back(row);
            }
            shown += static_cast<int>(rows.size());
        }
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (shown != keyIds.size())
            return fail("the plain filter does not find the source's links");
    }
    tessaro::bench::printComparison("source switch", "plain filter", ours, theirs);
    proxies.clear();
    session->closeAndReset();
    return 0;
}
