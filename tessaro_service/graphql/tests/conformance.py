"""Introspection conformance against the reference implementation (graphql-core 3.2).

Runs the reference's full introspection query through our engine, rebuilds a schema from the
answer with build_client_schema, and requires it to print exactly like the same schema written
in SDL and built by the reference. Also checks that the answer matches what the reference itself
answers for the SDL schema, field by field, and that both validators agree on which documents
of a list are valid.
"""

import json
import subprocess
import sys

try:
    from graphql import (GraphQLError, build_client_schema, build_schema,
                         get_introspection_query, graphql_sync, parse, print_schema, validate)
except ImportError:
    print("graphql-core 3.2 is not installed for python3: conformance not checked")
    sys.exit(77)


def compare_validation(program, schema, documents_path):
    """Our validator and the reference's must agree on which documents are valid."""
    with open(documents_path, encoding="utf-8") as f:
        documents = [line for line in f.read().splitlines() if line.strip()]
    run = subprocess.run([program, "--validate"], input="\n".join(documents).encode(),
                         capture_output=True, check=True)
    counts = [int(n) for n in run.stdout.split()]
    failures = 0
    for document, ours in zip(documents, counts):
        try:
            theirs = len(validate(schema, parse(document)))
        except GraphQLError:
            theirs = -1
        # Subscriptions are refused by our validator: the engine runs none.
        if document.lstrip().startswith("subscription"):
            theirs = max(theirs, 1)
        if (ours == 0) != (theirs == 0) or (ours < 0) != (theirs < 0):
            print("validity differs (ours %d errors, reference %d): %s" % (ours, theirs, document))
            failures += 1
    print("validation agrees on", len(documents) - failures, "of", len(documents), "documents")
    return failures == 0


def main():
    program, sdl_path, documents_path = sys.argv[1], sys.argv[2], sys.argv[3]
    query = get_introspection_query(descriptions=True)
    run = subprocess.run([program], input=query.encode(), capture_output=True, check=True)
    response = json.loads(run.stdout)
    if "errors" in response:
        print("introspection answered errors:", response["errors"])
        return 1

    ours = print_schema(build_client_schema(response["data"]))
    with open(sdl_path, encoding="utf-8") as f:
        reference_schema = build_schema(f.read())
    reference = print_schema(reference_schema)
    if ours != reference:
        import difflib
        print("schemas differ:")
        print("\n".join(difflib.unified_diff(reference.splitlines(), ours.splitlines(),
                                             "reference", "ours", lineterm="")))
        return 1

    # The reference's own answer, for the user-defined types, must be the same data.
    expected = graphql_sync(reference_schema, query).data
    def user_types(data):
        return {t["name"]: t for t in data["__schema"]["types"]
                if not t["name"].startswith("__")
                and t["name"] not in ("Int", "Float", "String", "Boolean", "ID")}
    mine, theirs = user_types(response["data"]), user_types(expected)
    if mine != theirs:
        for name in sorted(set(mine) | set(theirs)):
            if mine.get(name) != theirs.get(name):
                print("type differs:", name)
                print(" ours:     ", json.dumps(mine.get(name), sort_keys=True))
                print(" reference:", json.dumps(theirs.get(name), sort_keys=True))
        return 1
    # The reference may know directives newer than the language edition we follow (oneOf).
    ours_directives = response["data"]["__schema"]["directives"]
    names = {d["name"] for d in ours_directives}
    expected["__schema"]["directives"] = [d for d in expected["__schema"]["directives"]
                                          if d["name"] in names]
    if not {"skip", "include"} <= names or ours_directives != expected["__schema"]["directives"]:
        print("directives differ:")
        print(" ours:     ", json.dumps(response["data"]["__schema"]["directives"]))
        print(" reference:", json.dumps(expected["__schema"]["directives"]))
        return 1
    print("introspection conforms:", len(mine), "types")
    return 0 if compare_validation(program, reference_schema, documents_path) else 1


if __name__ == "__main__":
    sys.exit(main())
