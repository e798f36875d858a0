#pragma once

#include <QString>

// The query texts that read metadata keys.
class SourceMetadataKeyQuery
{
public:
    // The keys of that name. The service's key list takes no argument and refuses this text as
    // invalid; a key is looked up by name in the unfiltered list instead.
    static QString findByKeyName(const QString &keyName);
};
