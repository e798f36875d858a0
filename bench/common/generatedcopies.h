#pragma once

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "datahelper.h"
#include "projectgenerator.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

// Generates a project of that size in dir and copies it to "ours.tpj" and "bare.tpj" there.
inline void generateCopies(const QTemporaryDir &dir,
                           const tessaro::bench::ProjectSize &size = tessaro::bench::ProjectSize())
{
    const std::string generated = dir.filePath("generated.tpj").toStdString();
    tessaro::bench::generateProject(generated, size);
    tessaro::bench::copyProject(generated, {dir.filePath("ours.tpj").toStdString(),
                                            dir.filePath("bare.tpj").toStdString()});
}

// Generates a project of the default size in dir and opens one copy of it through our client
// and another through the bare client, each on its own service. Returns what failed, or null.
inline const char *openGeneratedCopies(const QTemporaryDir &dir, DataHelper &helper,
                                       BareServiceClient &bare)
{
    generateCopies(dir);
    if (!helper.openProject(QJsonObject{{QStringLiteral("name"), dir.filePath("ours.tpj")}}))
        return "cannot open our project";
    if (!bare.start() || !bare.openProject(dir.filePath("bare.tpj")))
        return "cannot open the bare side's project";
    return nullptr;
}

// Opens the generated copies in a scratch folder in /dev/shm that goes afterwards, then runs body
// with both clients; body returns what failed, or null. 0 when nothing failed; otherwise 1, with
// "bench_<topic>: <what failed>" on standard error.
inline int runOnGeneratedCopies(
    const char *topic, const std::function<const char *(DataHelper &, BareServiceClient &)> &body)
{
    const auto failed = [topic](const char *what) {
        std::fprintf(stderr, "bench_%s: %s\n", topic, what);
        return 1;
    };
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-%1-XXXXXX").arg(QLatin1String(topic)));
    if (!dir.isValid())
        return failed("no scratch folder in /dev/shm");
    DataHelper helper;
    BareServiceClient bare;
    const char *failure = openGeneratedCopies(dir, helper, bare);
    if (!failure)
        failure = body(helper, bare);
    return failure ? failed(failure) : 0;
}

// The length of the list that a reply of the bare client carries under that name.
inline int bareListSize(const QJsonObject &reply, const char *name)
{
    return reply.value(QLatin1String("data")).toObject().value(QLatin1String(name)).toArray().size();
}

// Runs our side and the bare side in turn, five times each, and prints
// "<label>: ours X ms, bare Y ms, ratio R" from the medians; false, printing nothing, as soon as
// a side's result does not have the expected size.
inline bool compareWithBare(const char *label, const std::function<int()> &ours,
                            const std::function<int()> &theirs, int expected)
{
    constexpr int runs = 5;
    std::vector<double> oursMs;
    std::vector<double> theirsMs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (ours() != expected)
            return false;
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        if (theirs() != expected)
            return false;
        theirsMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double a = tessaro::bench::median(oursMs);
    const double b = tessaro::bench::median(theirsMs);
    std::printf("%s: ours %.0f ms, bare %.0f ms, ratio %.2f\n", label, a, b, a / b);
    return true;
}
