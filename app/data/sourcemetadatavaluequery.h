#pragma once

#include <QString>

// The query texts that read metadata values.
class SourceMetadataValueQuery
{
public:
    // The values of one metadata key.
    static QString findByKeyId(int keyId);
};
