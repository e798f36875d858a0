/*
 * Builds a metadata key query with the name as its argument, passed through the string form so
 * that quotes inside it are escaped.
 */
#include "sourcemetadatakeyquery.h"

#include "graphqltext.h"
#include "queryarguments_p.h"
#include "sourcemetadatakey.h"

QString SourceMetadataKeyQuery::findByKeyName(const QString &keyName)
{
    const QString nameKey = SourceMetadataKey::getFieldName(SourceMetadataKeyField::key);
    return craftQuery(SourceMetadataKey::getTypeIdentifier(), "QueryList",
                      {QueryArguments::string(nameKey, keyName)},
                      SourceMetadataKey::getAllNonAttachedFieldNames());
}
