#pragma once

// The GraphQL engine in one include.
//
// Build a schema once, finish it, and share it (it is immutable afterwards); each request's
// context pointer reaches every resolver:
//
//     Schema schema;
//     Type &motif = schema.addObject("Motif", "A code.");
//     motif.addField("id", schema.intType(), [](const ResolverParams &p) {
//         return ResolvedValue(p.sourceAs<Motif>().id);
//     });
//     Type &query = schema.addObject("Query");
//     query.addField("motifQueryById", &motif, [](const ResolverParams &p) {
//              Env *env = p.contextAs<Env>();
//              std::optional<int64_t> id = p.arguments.integer("id");
//              return ResolvedValue::object(env->findMotif(*id));  // shared_ptr<const Motif>
//          }, "One motif by id.")
//         .argument("id", schema.nonNull(schema.intType()), "The motif's id.");
//     schema.setQueryType(&query);
//     std::vector<std::string> problems = schema.finish();
//
//     std::string response = executeRequest(schema, requestText, &env);
//
// Layers, each usable alone: Parser (text to Document), Validator (Document and Schema to
// errors, marks the document as validated), Executor (validated Document to response text).

#include "arguments.h"
#include "executor.h"
#include "inputvalue.h"
#include "parser.h"
#include "request.h"
#include "resolvedvalue.h"
#include "schema.h"
#include "validator.h"
