#include "serviceschema.h"

#include "console.h"
#include "mutationhelper.h"
#include "objecttypes.h"
#include "queryhelper.h"

namespace tessaro {

static std::unique_ptr<graphql::Schema> buildSchema()
{
    auto schema = std::make_unique<graphql::Schema>();
    const ObjectTypes types = addObjectTypes(*schema);
    graphql::Type &query = schema->addObject("Query");
    initQueries(*schema, query, types);
    graphql::Type &mutation = schema->addObject("Mutation");
    initMutations(*schema, mutation, types);
    schema->setQueryType(&query);
    schema->setMutationType(&mutation);
    for (const std::string &problem : schema->finish())
        console::printLine("schema: " + problem);
    return schema;
}

const graphql::Schema &serviceSchema()
{
    static const std::unique_ptr<graphql::Schema> schema = buildSchema();
    return *schema;
}

} // namespace tessaro
