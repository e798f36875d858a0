// The reference side of bench_graphql: the same schema shape in graphql-js, timing
// parse + validate + execute + JSON text of the request texts found in the given folder.
'use strict';
const fs = require('fs');
const path = require('path');
const {
  graphqlSync, GraphQLSchema, GraphQLObjectType, GraphQLInputObjectType, GraphQLList,
  GraphQLInt, GraphQLString, GraphQLScalarType,
} = require('graphql');

const folder = process.argv[2];
const DateTime = new GraphQLScalarType({ name: 'DateTime' });
const Highlight = new GraphQLObjectType({
  name: 'Highlight',
  fields: {
    id: { type: GraphQLInt }, author: { type: GraphQLString }, questionId: { type: GraphQLInt },
    motifId: { type: GraphQLInt }, sourceId: { type: GraphQLInt }, start: { type: GraphQLInt },
    length: { type: GraphQLInt }, timestamp: { type: DateTime }, color: { type: GraphQLString },
  },
});
const HighlightInput = new GraphQLInputObjectType({
  name: 'HighlightInput',
  fields: {
    id: { type: GraphQLInt }, author: { type: GraphQLString }, questionId: { type: GraphQLInt },
    motifId: { type: GraphQLInt }, sourceId: { type: GraphQLInt }, start: { type: GraphQLInt },
    length: { type: GraphQLInt }, color: { type: GraphQLString },
  },
});
const ToReload = new GraphQLObjectType({
  name: 'ToReload',
  fields: { sourceIds: { type: new GraphQLList(GraphQLInt) }, questionIds: { type: new GraphQLList(GraphQLInt) } },
});
const records = [];
for (let i = 0; i < 1000; ++i) {
  records.push({ id: i + 1, author: 'author' + (i % 7), questionId: 1 + (i % 3), motifId: 1 + (i % 50),
                 sourceId: 1 + (i % 40), start: i * 10, length: 5 + (i % 20),
                 timestamp: '2024-05-01T12:00:00.123Z', color: '#a0b1c2' });
}
const schema = new GraphQLSchema({
  query: new GraphQLObjectType({
    name: 'Query',
    fields: { highlightQueryList: { type: new GraphQLList(Highlight), resolve: () => records } },
  }),
  mutation: new GraphQLObjectType({
    name: 'Mutation',
    fields: {
      highlightBatchCreateOrUpdate: {
        type: ToReload,
        args: { highlights: { type: new GraphQLList(HighlightInput) } },
        resolve: (_, { highlights }) => {
          const sources = new Set();
          const questions = new Set();
          let sum = 0;
          for (const h of highlights) {
            sum += h.id + h.motifId + h.start + h.length + h.author.length + h.color.length;
            sources.add(h.sourceId);
            questions.add(h.questionId);
          }
          if (sum < 0) throw new Error('impossible');
          return { sourceIds: [...sources], questionIds: [...questions] };
        },
      },
    },
  }),
});

function measure(source) {
  const run = () => {
    const result = graphqlSync({ schema, source });
    if (result.errors) throw new Error(JSON.stringify(result.errors));
    return JSON.stringify(result);
  };
  for (let i = 0; i < 30; ++i) run();
  // The best of ten blocks of about 300 ms, as on our side.
  let best = Infinity;
  for (let block = 0; block < 10; ++block) {
    let rounds = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0n;
    do {
      run();
      ++rounds;
      elapsed = process.hrtime.bigint() - start;
    } while (elapsed < 300000000n);
    best = Math.min(best, Number(elapsed) / 1000 / rounds);
  }
  return best;
}

const list = fs.readFileSync(path.join(folder, 'list.graphql'), 'utf8');
const batch = fs.readFileSync(path.join(folder, 'batch.graphql'), 'utf8');
if (process.argv[3] === '--print') {
  console.log(JSON.stringify(graphqlSync({ schema, source: list })).length);
  console.log(JSON.stringify(graphqlSync({ schema, source: batch })));
  process.exit(0);
}
console.log('list ' + measure(list).toFixed(1));
console.log('batch ' + measure(batch).toFixed(1));
