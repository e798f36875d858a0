#pragma once

#include <QString>

// The query texts that read sources.
class SourceQuery
{
public:
    // {sourceQueryList{id}}
    static QString findIds();
};
