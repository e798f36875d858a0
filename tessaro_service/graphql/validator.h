#pragma once

#include "ast.h"
#include "graphqlerror.h"
#include "schema.h"
#include "validationnotes.h"

#include <vector>

namespace tessaro::graphql {

// Checks an executable document against a finished schema and leaves its notes (each field's
// definition, each variable's type) beside the document. Resolves nothing. A document without
// errors is marked as validated for the schema; the executor runs only such documents.
class Validator
{
public:
    static std::vector<GraphqlError> validate(Document &document, const Schema &schema,
                                              size_t maxErrors = 100);
};

} // namespace tessaro::graphql
