/*
 * Names the schema's types as members, so that code adding root fields can refer to a type without
 * a look-up by name.
 */
#pragma once

#include "schema.h"

namespace tessaro {

// The object and input types of the service's schema, made once per schema.
struct ObjectTypes
{
    // All members share one type because an entity description selects its object type with a
    // pointer to a member of this struct.
    const graphql::Type *dateTime = nullptr;
    const graphql::Type *chatMessage = nullptr;
    const graphql::Type *dbWrapper = nullptr;
    const graphql::Type *group = nullptr;
    const graphql::Type *groupMotif = nullptr;
    const graphql::Type *highlight = nullptr;
    const graphql::Type *highlightInput = nullptr;
    const graphql::Type *highlightCoverage = nullptr;
    const graphql::Type *highlightOverview = nullptr;
    const graphql::Type *keyValue = nullptr;
    const graphql::Type *memoInput = nullptr;
    const graphql::Type *memo = nullptr;
    const graphql::Type *preference = nullptr;
    const graphql::Type *question = nullptr;
    const graphql::Type *questionAnswer = nullptr;
    const graphql::Type *motif = nullptr;
    const graphql::Type *motifShortcutKey = nullptr;
    const graphql::Type *source = nullptr;
    const graphql::Type *sourceCodedLength = nullptr;
    const graphql::Type *sourceMetadata = nullptr;
    const graphql::Type *sourceMetadataExtended = nullptr;
    const graphql::Type *sourceMetadataKey = nullptr;
    const graphql::Type *sourceMetadataValue = nullptr;
    const graphql::Type *toReload = nullptr;
};

// Has to run before the roots are built, since their fields take these pointers as they are at
// that moment; on return each member is set.
ObjectTypes addObjectTypes(graphql::Schema &schema);

} // namespace tessaro
