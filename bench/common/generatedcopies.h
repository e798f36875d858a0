#pragma once

#include "bareserviceclient.h"
#include "datahelper.h"
#include "projectgenerator.h"

#include <QJsonObject>
#include <QTemporaryDir>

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
