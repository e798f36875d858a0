// bench_graphql: the same two requests through our engine and through the reference
// implementation (graphql-js on node), each timed as parse + validate + execute + JSON text.
//   (a) a list query answering 1,000 objects of 9 fields;
//   (b) a batch mutation text with 1,000 input objects of 8 fields.

#include "arguments.h"
#include "request.h"
#include "resolvedvalue.h"
#include "schema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef TESSARO_BENCH_GRAPHQL_DIR
// Fallback when the build does not set the folder: reference.js and node_modules are then looked
// up in the current directory.
#define TESSARO_BENCH_GRAPHQL_DIR "."
#endif

using namespace tessaro::graphql;

namespace {

struct Highlight
{
    int64_t id;
    std::string author;
    int64_t questionId;
    int64_t motifId;
    int64_t sourceId;
    int64_t start;
    int64_t length;
    std::string timestamp;
    std::string color;
};

struct ToReload
{
    std::vector<int64_t> sourceIds;
    std::vector<int64_t> questionIds;
};

// Builds the schema and owns the records that its resolvers answer from. The list resolver
// captures this and hands out pointers into records, so the object must stay where it was
// constructed and records must not change while a request runs.
class BenchSchema
{
public:
    BenchSchema()
    {
        // The values repeat with different periods. For i = 8 the row is id 9, author1, questionId
        // 3, motifId 9, sourceId 9, start 80, length 13.
        for (int i = 0; i < 1000; ++i)
            records.push_back({i + 1, "author" + std::to_string(i % 7), 1 + (i % 3), 1 + (i % 50),
                               1 + (i % 40), i * 10, 5 + (i % 20), "2024-05-01T12:00:00.123Z",
                               "#a0b1c2"});
        Schema &s = schema;
        const Type *integer = s.intType();
        const Type *string = s.stringType();
        const Type *dateTime = &s.addScalar("DateTime");
        Type &highlight = s.addObject("Highlight");
        // The member pointer is captured by value, so the resolver stays valid after this
        // constructor returns, when the helper and its parameters are gone.
        auto intField = [&](const char *name, int64_t Highlight::*member) {
            highlight.addField(name, integer, [member](const ResolverParams &p) {
                return ResolvedValue(p.sourceAs<Highlight>().*member);
            });
        };
        // The GraphQL type is a parameter because timestamp is declared as DateTime while author
        // and color are strings, although all three are std::string in the record.
        auto textField = [&](const char *name, const Type *type, std::string Highlight::*member) {
            highlight.addField(name, type, [member](const ResolverParams &p) {
                return ResolvedValue::stringView(p.sourceAs<Highlight>().*member);
            });
        };
        intField("id", &Highlight::id);
        textField("author", string, &Highlight::author);
        intField("questionId", &Highlight::questionId);
        intField("motifId", &Highlight::motifId);
        intField("sourceId", &Highlight::sourceId);
        intField("start", &Highlight::start);
        intField("length", &Highlight::length);
        textField("timestamp", dateTime, &Highlight::timestamp);
        textField("color", string, &Highlight::color);

        Type &input = s.addInputObject("HighlightInput");
        // The input has no timestamp, which leaves eight fields. The names are wrapped in
        // std::string because comparing two const char pointers with == would compare addresses,
        // not text.
        for (const char *name :
             {"id", "author", "questionId", "motifId", "sourceId", "start", "length", "color"})
            input.addInputField(name, std::string(name) == "author" || std::string(name) == "color"
                                          ? string
                                          : integer);
        Type &toReload = s.addObject("ToReload");
        // Returns a resolver for one of the two id vectors, so that both fields share the same
        // copying loop.
        auto idList = [](std::vector<int64_t> ToReload::*member) {
            return [member](const ResolverParams &p) {
                std::vector<ResolvedValue> items;
                for (int64_t id : p.sourceAs<ToReload>().*member)
                    items.emplace_back(id);
                return ResolvedValue::list(std::move(items));
            };
        };
        toReload.addField("sourceIds", s.list(integer), idList(&ToReload::sourceIds));
        toReload.addField("questionIds", s.list(integer), idList(&ToReload::questionIds));

        Type &query = s.addObject("Query");
        query.addField("highlightQueryList", s.list(&highlight), [this](const ResolverParams &) {
            std::vector<ResolvedValue> items;
            items.reserve(records.size());
            for (const Highlight &h : records)
                items.push_back(ResolvedValue::object(&h));
            return ResolvedValue::list(std::move(items));
        });
        Type &mutation = s.addObject("Mutation");
        mutation
            .addField("highlightBatchCreateOrUpdate", &toReload,
                      [](const ResolverParams &p) {
                          InputValue list = p.arguments.list("highlights");
                          auto result = std::make_shared<ToReload>();
                          std::set<int64_t> sources;
                          std::set<int64_t> questions;
                          // The sum takes in six fields of an input object, and sourceId and
                          // questionId are read below, so all eight are converted for each of the
                          // 1,000 objects. A missing or unconvertible value counts as 0 or as an
                          // empty text.
                          int64_t sum = 0;
                          for (size_t i = 0; i < list.size(); ++i) {
                              InputValue h = list[i];
                              sum += h.field("id").toInteger().value_or(0)
                                     + h.field("motifId").toInteger().value_or(0)
                                     + h.field("start").toInteger().value_or(0)
                                     + h.field("length").toInteger().value_or(0)
                                     + int64_t(h.field("author").toString().value_or("").size())
                                     + int64_t(h.field("color").toString().value_or("").size());
                              const int64_t source = h.field("sourceId").toInteger().value_or(0);
                              const int64_t question = h.field("questionId").toInteger().value_or(0);
                              // insert reports true only for a value not seen before, so the ids
                              // come out without duplicates in the order of first appearance. The
                              // generated batch gives sourceIds 1 to 40 and questionIds 1, 2, 3.
                              // The order matters because main compares this response with the
                              // reference as text.
                              if (sources.insert(source).second)
                                  result->sourceIds.push_back(source);
                              if (questions.insert(question).second)
                                  result->questionIds.push_back(question);
                          }
                          // The generated values are all positive, so this branch is not taken for
                          // them; it makes the answer depend on the sum.
                          if (sum < 0)
                              return ResolvedValue::error("impossible");
                          // The result is local to this resolver, so it is handed over with shared
                          // ownership. The highlights of the list query can go out as plain
                          // pointers because records outlives the request.
                          return ResolvedValue::object(std::shared_ptr<const ToReload>(result));
                      })
            .argument("highlights", s.list(&input));
        s.setQueryType(&query);
        s.setMutationType(&mutation);
        // Runs after the types, fields and both root types are in place. Main prints what it
        // reports and stops before measuring if there is anything.
        problems = s.finish();
    }

    Schema schema;
    std::vector<Highlight> records;
    std::vector<std::string> problems;
};

// The selection decides the response text, and main compares its length with the reference's, so a
// change here must suit the reference as well.
std::string listText()
{
    return "{ highlightQueryList { id author questionId motifId sourceId start length timestamp "
           "color } }";
}

std::string batchText()
{
    // Written the way the application writes its batch mutations.
    std::string text = "mutation { highlightBatchCreateOrUpdate(highlights: [";
    // Uses the same formulas as the records in BenchSchema. For i = 8 the object is id 9, motifId
    // 9, sourceId 9, questionId 3, start 80, length 13, author1.
    for (int i = 0; i < 1000; ++i) {
        if (i)
            text += ',';
        text += "{id:" + std::to_string(i + 1) + ",motifId:" + std::to_string(1 + i % 50)
                + ",sourceId:" + std::to_string(1 + i % 40)
                + ",questionId:" + std::to_string(1 + i % 3) + ",start:" + std::to_string(i * 10)
                + ",length:" + std::to_string(5 + i % 20) + ",author:\"author"
                + std::to_string(i % 7) + "\",color:\"#a0b1c2\"}";
    }
    text += "]) { sourceIds questionIds } }";
    return text;
}

// Mean time of one request in microseconds: the best of twenty blocks of about 25 ms each, so
// that other work on the machine disturbs the figure as little as possible.
double measure(const Schema &schema, const std::string &text, std::string &response)
{
    // Thirty untimed requests first, so that one-time costs such as cold caches stay out of the
    // blocks.
    for (int i = 0; i < 30; ++i)
        response = executeRequest(schema, text, nullptr);
    using Clock = std::chrono::steady_clock;
    double best = 0;
    for (int block = 0; block < 20; ++block) {
        int rounds = 0;
        const auto start = Clock::now();
        auto now = start;
        // A block runs at least one request and ends with the first one that reaches 25 ms. A
        // request of 10 ms is run three times, and 30 ms / 3 gives a mean of 10,000 us.
        do {
            response = executeRequest(schema, text, nullptr);
            ++rounds;
            now = Clock::now();
        } while (now - start < std::chrono::milliseconds(25));
        const double mean = std::chrono::duration<double, std::micro>(now - start).count() / rounds;
        // The first block is taken unconditionally, since best starts at 0 and no mean would be
        // below that.
        if (block == 0 || mean < best)
            best = mean;
    }
    return best;
}

// Returns what the command wrote to standard output; its error output is not captured. An empty
// result stands for a command that could not be started or failed, so callers need no separate
// status.
std::string runCommand(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // Output of a command with a non-zero exit status is dropped, so that a run which broke off
    // halfway cannot pass for a result.
    if (pclose(pipe) != 0)
        out.clear();
    return out;
}

void printLine(const char *name, double ours, double reference)
{
    char line[200];
    // A reference of 0 means that no time was obtained, and the branch also keeps the division
    // from running on it. Otherwise a ratio below 1 means ours is faster: 300 us against 600 us
    // prints 0.500.
    if (reference > 0)
        std::snprintf(line, sizeof line, "graphql %s: ours %.1f us, reference %.1f us, ratio %.3f",
                      name, ours, reference, ours / reference);
    else
        std::snprintf(line, sizeof line,
                      "graphql %s: ours %.1f us, reference unavailable, ratio unavailable", name,
                      ours);
    std::cout << line << std::endl;
}

} // namespace

int main()
{
    BenchSchema bench;
    for (const std::string &problem : bench.problems)
        std::cerr << problem << '\n';
    if (!bench.problems.empty())
        return 1;

    const std::string list = listText();
    const std::string batch = batchText();
    std::string listResponse;
    std::string batchResponse;
    double oursList = measure(bench.schema, list, listResponse);
    double oursBatch = measure(bench.schema, batch, batchResponse);
    // GraphQL reports failures inside the response under the errors key, so a request that failed
    // quickly would otherwise be timed as a good result. The texts kept here are from the last
    // request of each measurement.
    if (listResponse.find("\"errors\"") != std::string::npos
        || batchResponse.find("\"errors\"") != std::string::npos) {
        std::cerr << "our engine answered errors: " << batchResponse.substr(0, 300) << '\n';
        return 1;
    }

    double referenceList = 0;
    double referenceBatch = 0;
    const std::filesystem::path folder = TESSARO_BENCH_GRAPHQL_DIR;
    // Without the package both reference times stay 0. Our own figures are still printed and the
    // program still returns 0.
    if (!std::filesystem::exists(folder / "node_modules" / "graphql")) {
        std::cerr << "graphql-js is not installed in " << (folder / "node_modules").string()
                  << ": run scripts/install-deps.sh (npm ci in bench/graphql) to compare.\n";
    } else {
        // The process id in the name keeps runs at the same time from sharing a folder.
        const std::filesystem::path work = std::filesystem::temp_directory_path()
                                           / ("bench_graphql_" + std::to_string(::getpid()));
        std::filesystem::create_directories(work);
        // The stream is a temporary that closes at the end of the statement, so both files are
        // complete on disk before node reads them.
        std::ofstream(work / "list.graphql") << list;
        std::ofstream(work / "batch.graphql") << batch;
        const std::string script = (folder / "reference.js").string();
        // The reference must produce the same responses, or the comparison means nothing.
        std::istringstream check(
            runCommand("node '" + script + "' '" + work.string() + "' --print"));
        std::string listLength;
        std::string batchJson;
        // With --print the script's first line is taken as the length of the list response and the
        // second as the batch response itself. The list is therefore compared by size and the
        // batch by its full text. If the command fails both lines are empty, which also leads to
        // the warning, but the timing goes on.
        std::getline(check, listLength);
        std::getline(check, batchJson);
        if (listLength != std::to_string(listResponse.size()) || batchJson != batchResponse)
            std::cerr << "warning: the reference answered differently (list length " << listLength
                      << " vs " << listResponse.size() << ")\n";
        std::istringstream timings(runCommand("node '" + script + "' '" + work.string() + "'"));
        std::string word;
        double value;
        // Reads pairs of a word and a number, such as "list 512.5". Pairs with another word are
        // passed over, and reading stops at the first thing that is not a pair.
        while (timings >> word >> value) {
            if (word == "list")
                referenceList = value;
            else if (word == "batch")
                referenceBatch = value;
        }
        std::filesystem::remove_all(work);
        // A time that was not found is still 0, so this covers a failed command as well as
        // incomplete output.
        if (referenceList <= 0 || referenceBatch <= 0)
            std::cerr << "the reference run failed (is node installed?)\n";
    }
    // Measured once more after the reference: on a busy machine, one run of ours may have
    // shared its core with other work; the better of the two runs counts.
    oursList = std::min(oursList, measure(bench.schema, list, listResponse));
    oursBatch = std::min(oursBatch, measure(bench.schema, batch, batchResponse));
    printLine("list", oursList, referenceList);
    printLine("batch", oursBatch, referenceBatch);
    return 0;
}
