/*
 * Builds the text that reads one metadata key's values, with the key id as an integer argument and
 * the non-attached fields selected.
 */
#include "sourcemetadatavaluequery.h"

#include "graphqltext.h"
#include "queryarguments_p.h"
#include "sourcemetadatavalue.h"

QString SourceMetadataValueQuery::findByKeyId(int keyId)
{
    const QString keyIdKey = SourceMetadataValue::getFieldName(SourceMetadataValueField::keyId);
    return craftQuery(SourceMetadataValue::getTypeIdentifier(), "QueryList",
                      {QueryArguments::integer(keyIdKey, keyId)},
                      SourceMetadataValue::getAllNonAttachedFieldNames());
}
