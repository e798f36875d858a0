/*
 * Builds the unfiltered query text that selects nothing but the source id.
 */
#include "sourcequery.h"

#include "graphqltext.h"
#include "source.h"

QString SourceQuery::findIds()
{
    return craftQuery(Source::getTypeIdentifier(), "QueryList", {},
                      {Source::getFieldName(SourceField::sourceId)});
}
