// Introspection conformance against the reference implementation (graphql-js 16).
//
// Runs the reference's introspection query through our engine, rebuilds a schema from the
// answer with buildClientSchema, and requires it to print exactly like the same schema written
// in SDL and built by the reference. Also checks that the answer matches what the reference itself
// answers for the SDL schema, type by type, and that both validators agree on which documents
// of a list are valid.
//
// Usage: node conformance.mjs <graphql_introspect> <schema.graphql> <documents.txt> <node_modules>
// where <node_modules> is the folder scripts/install-deps.sh installs graphql-js into.

import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { isDeepStrictEqual } from 'node:util';

const REFERENCE_VERSION = 16;

function loadReference(nodeModules) {
    const packageDir = resolve(nodeModules, 'graphql');
    if (!existsSync(join(packageDir, 'package.json'))) {
        console.error(`graphql-js is not installed in ${resolve(nodeModules)}: `
                      + 'run scripts/install-deps.sh (npm ci in bench/graphql)');
        process.exit(1);
    }
    // Loaded by absolute path, so no other copy of graphql on this machine can stand in for it.
    const require = createRequire(join(packageDir, 'package.json'));
    const graphql = require(packageDir);
    if (graphql.versionInfo.major !== REFERENCE_VERSION) {
        console.error(`graphql-js ${graphql.version} found in ${packageDir}, `
                      + `${REFERENCE_VERSION}.x expected: run scripts/install-deps.sh`);
        process.exit(1);
    }
    return graphql;
}

function run(program, args, input) {
    const result = spawnSync(program, args, { input, maxBuffer: 64 * 1024 * 1024 });
    if (result.error)
        throw result.error;
    if (result.status !== 0) {
        throw new Error(`${[program, ...args].join(' ')} exited with ${result.status}:\n`
                        + result.stderr.toString());
    }
    return result.stdout.toString();
}

// JSON text with sorted keys, so two objects that differ only in key order print alike.
function sortedJson(value) {
    return JSON.stringify(value, (key, v) => (v && typeof v === 'object' && !Array.isArray(v)
        ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, v[k]])) : v));
}

// A unified line diff (longest common subsequence, three lines of context) of two texts, for
// the failure message.
function lineDiff(expected, actual) {
    const a = expected.split('\n');
    const b = actual.split('\n');
    const common = Array.from({ length: a.length + 1 }, () => new Array(b.length + 1).fill(0));
    for (let i = a.length - 1; i >= 0; --i) {
        for (let j = b.length - 1; j >= 0; --j) {
            common[i][j] = a[i] === b[j] ? common[i + 1][j + 1] + 1
                                         : Math.max(common[i + 1][j], common[i][j + 1]);
        }
    }
    const lines = [];
    let i = 0;
    let j = 0;
    while (i < a.length || j < b.length) {
        if (i < a.length && j < b.length && a[i] === b[j]) {
            lines.push({ text: `  ${a[i++]}`, changed: false });
            ++j;
        } else if (i < a.length && (j === b.length || common[i + 1][j] >= common[i][j + 1])) {
            lines.push({ text: `- ${a[i++]}`, changed: true });
        } else {
            lines.push({ text: `+ ${b[j++]}`, changed: true });
        }
    }
    const context = 3;
    const near = (index) => lines.slice(Math.max(0, index - context), index + context + 1)
        .some((line) => line.changed);
    const shown = ['--- reference', '+++ ours'];
    lines.forEach((line, index) => {
        if (near(index))
            shown.push(line.text);
        else if (index > 0 && near(index - 1))
            shown.push('  ...');
    });
    return shown.join('\n');
}

const BUILT_IN_SCALARS = new Set(['Int', 'Float', 'String', 'Boolean', 'ID']);

function userTypes(data) {
    return new Map(data.__schema.types
        .filter((type) => !type.name.startsWith('__') && !BUILT_IN_SCALARS.has(type.name))
        .map((type) => [type.name, type]));
}

function compareIntrospection(graphql, program, referenceSchema) {
    const query = graphql.getIntrospectionQuery({ descriptions: true });
    const response = JSON.parse(run(program, [], query));
    if (response.errors) {
        console.log('introspection answered errors:', JSON.stringify(response.errors));
        return false;
    }

    const ours = graphql.printSchema(graphql.buildClientSchema(response.data));
    const reference = graphql.printSchema(referenceSchema);
    if (ours !== reference) {
        console.log('schemas differ:');
        console.log(lineDiff(reference, ours));
        return false;
    }

    // The reference's own answer, for the user-defined types, must be the same data. The JSON
    // round trip gives its result objects (which have no prototype) plain object prototypes.
    const answer = graphql.graphqlSync({ schema: referenceSchema, source: query });
    if (answer.errors) {
        console.log('the reference answered errors:', JSON.stringify(answer.errors));
        return false;
    }
    const expected = JSON.parse(JSON.stringify(answer.data));
    const mine = userTypes(response.data);
    const theirs = userTypes(expected);
    let same = true;
    for (const name of [...new Set([...mine.keys(), ...theirs.keys()])].sort()) {
        if (!isDeepStrictEqual(mine.get(name), theirs.get(name))) {
            console.log('type differs:', name);
            console.log(' ours:     ', sortedJson(mine.get(name) ?? null));
            console.log(' reference:', sortedJson(theirs.get(name) ?? null));
            same = false;
        }
    }
    if (!same)
        return false;

    // The reference may know directives newer than the language edition we follow (oneOf).
    const ourDirectives = response.data.__schema.directives;
    const names = new Set(ourDirectives.map((directive) => directive.name));
    const expectedDirectives = expected.__schema.directives
        .filter((directive) => names.has(directive.name));
    if (!names.has('skip') || !names.has('include')
        || !isDeepStrictEqual(ourDirectives, expectedDirectives)) {
        console.log('directives differ:');
        console.log(' ours:     ', sortedJson(ourDirectives));
        console.log(' reference:', sortedJson(expectedDirectives));
        return false;
    }
    console.log('introspection conforms:', mine.size, 'types');
    return true;
}

// Our validator and the reference's must agree on which documents are valid.
function compareValidation(graphql, program, schema, documentsPath) {
    const documents = readFileSync(documentsPath, 'utf8').split('\n')
        .filter((line) => line.trim() !== '');
    const counts = run(program, ['--validate'], documents.join('\n'))
        .split(/\s+/).filter((n) => n !== '').map(Number);
    if (counts.length !== documents.length) {
        console.log(`${program} --validate answered ${counts.length} counts for `
                    + `${documents.length} documents`);
        return false;
    }
    let failures = 0;
    documents.forEach((document, index) => {
        const ours = counts[index];
        let theirs;
        try {
            theirs = graphql.validate(schema, graphql.parse(document)).length;
        } catch (error) {
            if (!(error instanceof graphql.GraphQLError))
                throw error;
            theirs = -1;
        }
        // Subscriptions are refused by our validator: the engine runs none.
        if (document.trimStart().startsWith('subscription'))
            theirs = Math.max(theirs, 1);
        if ((ours === 0) !== (theirs === 0) || (ours < 0) !== (theirs < 0)) {
            console.log(`validity differs (ours ${ours} errors, reference ${theirs}): ${document}`);
            ++failures;
        }
    });
    console.log('validation agrees on', documents.length - failures, 'of', documents.length,
                'documents');
    return failures === 0;
}

function main() {
    if (process.argv.length !== 6) {
        console.error('usage: node conformance.mjs <graphql_introspect> <schema.graphql> '
                      + '<documents.txt> <node_modules>');
        return 2;
    }
    const [program, sdlPath, documentsPath, nodeModules] = process.argv.slice(2);
    const graphql = loadReference(nodeModules);
    console.log('reference: graphql-js', graphql.version);
    const referenceSchema = graphql.buildSchema(readFileSync(sdlPath, 'utf8'));
    if (!compareIntrospection(graphql, program, referenceSchema))
        return 1;
    return compareValidation(graphql, program, referenceSchema, documentsPath) ? 0 : 1;
}

try {
    process.exitCode = main();
} catch (error) {
    console.error(error.message);
    process.exitCode = 1;
}
