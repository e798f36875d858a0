#pragma once

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <functional>

namespace tessaro::bench {

// The whole of a document benchmark's main: the application object with debug output off, then
// `run` in a temporary folder that goes afterwards. What `run` returns; 1 without a folder.
inline int runDocumentBench(int argc, char **argv,
                            const std::function<int(const QTemporaryDir &)> &run)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    return run(dir);
}

} // namespace tessaro::bench
