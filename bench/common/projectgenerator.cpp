#include "projectgenerator.h"

#include "models/chatmessage.h"
#include "models/database.h"
#include "models/dbwrapper.h"
#include "models/group.h"
#include "models/groupmotif.h"
#include "models/highlight.h"
#include "models/memo.h"
#include "models/motif.h"
#include "models/motifshortcutkey.h"
#include "models/preference.h"
#include "models/projectschema.h"
#include "models/question.h"
#include "models/questionanswer.h"
#include "models/recordstore.h"
#include "models/source.h"
#include "models/sourcemetadata.h"
#include "models/sourcemetadatakey.h"
#include "models/sourcemetadatavalue.h"
#include "models/transaction.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

namespace tessaro::bench {

using namespace tessaro::models;

namespace {

const char *const Words[] = {"the",    "interview", "said",   "work",    "family", "time",
                             "people", "because",   "really", "feel",    "school", "money",
                             "home",   "think",     "would",  "support", "health", "city",
                             "change", "friends",   "year",   "help",    "never",  "always"};

std::string answerText(std::mt19937 &random, int length)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(length) + 16);
    std::uniform_int_distribution<std::size_t> word(0, std::size(Words) - 1);
    while (static_cast<int>(text.size()) < length) {
        text += Words[word(random)];
        text += ' ';
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

template<class R>
void store(Database &db, const R &record)
{
    RecordStore<R>::insert(db, record);
}

} // namespace

void generateProject(const std::string &path, const ProjectSize &size)
{
    std::remove(path.c_str());
    {
        DBWrapper wrapper(DatabaseSettings{});
        if (const Error error = wrapper.Open(path, ""))
            throw std::runtime_error("cannot create " + path + ": " + *error);
        wrapper.Close();
    }
    auto db = Database::openSqlite(path);
    std::mt19937 random(size.seed);
    const Timestamp stamp = Timestamp::fromUnix(1700000000, 250000000, 3600);
    const int authors = 4;
    auto author = [&](int i) { return "user" + std::to_string(i % authors) + "@example.org"; };

    Transaction transaction(*db);
    for (const auto &[key, value] : {std::pair<const char *, const char *>{"___db_version", "5"},
                                     {"___cloud_version", "1"},
                                     {"___single_question", "1"}})
        store(*db, Preference{key, value});

    for (int q = 1; q <= size.questions; ++q)
        store(*db, Question{q, "Question " + std::to_string(q), q});

    // Motifs: a tree of three levels; about a tenth at the top, a third below them, the rest
    // grandchildren.
    const int topLevel = std::max(1, size.motifs / 10);
    const int middle = std::max(topLevel, size.motifs / 3);
    for (int m = 1; m <= size.motifs; ++m) {
        Motif motif;
        motif.ID = m;
        motif.Author = author(m);
        char color[8];
        std::snprintf(color, sizeof color, "#%06x", static_cast<unsigned>(random() & 0xffffff));
        motif.Color = color;
        motif.Description = "Description of motif " + std::to_string(m);
        if (m <= topLevel)
            motif.ParentMotifID = -1;
        else if (m <= middle)
            motif.ParentMotifID = 1 + (m % topLevel);
        else
            motif.ParentMotifID = topLevel + 1 + (m % (middle - topLevel + (middle == topLevel)));
        if (motif.ParentMotifID > size.motifs || motif.ParentMotifID == m)
            motif.ParentMotifID = -1;
        motif.Title = "Motif " + std::to_string(m);
        motif.X = static_cast<std::int64_t>(random() % 4000);
        motif.Y = static_cast<std::int64_t>(random() % 3000);
        motif.Timestamp = stamp;
        store(*db, motif);
    }

    for (int s = 1; s <= size.sources; ++s) {
        store(*db, Source{s, author(s), "md_generic", std::string("Source ") + std::to_string(s),
                          stamp});
        for (int q = 1; q <= size.questions; ++q) {
            QuestionAnswer answer;
            answer.ID = (s - 1) * size.questions + q;
            answer.Answer = answerText(random, size.answerLength);
            answer.Author = author(s);
            answer.QuestionID = q;
            answer.SourceID = s;
            answer.Timestamp = stamp;
            store(*db, answer);
        }
    }

    std::uniform_int_distribution<int> anySource(1, std::max(1, size.sources));
    std::uniform_int_distribution<int> anyQuestion(1, std::max(1, size.questions));
    std::uniform_int_distribution<int> anyMotif(1, std::max(1, size.motifs));
    std::uniform_int_distribution<int> anyLength(1, std::max(1, size.answerLength / 10));
    // A start at which `length` characters still fit into an answer text.
    const auto anyStart = [&](std::int64_t length) {
        return static_cast<std::int64_t>(random()
                                         % static_cast<unsigned>(size.answerLength - length + 1));
    };
    for (int h = 1; h <= size.codings; ++h) {
        Highlight coding;
        coding.ID = h;
        coding.Author = author(h);
        coding.QuestionID = anyQuestion(random);
        coding.MotifID = anyMotif(random);
        coding.SourceID = anySource(random);
        coding.Length = anyLength(random);
        coding.Start = anyStart(coding.Length);
        coding.Timestamp = stamp;
        store(*db, coding);
    }
    for (int m = 1; m <= size.memos; ++m) {
        Memo memo;
        memo.ID = m;
        memo.Author = author(m);
        memo.Content = "A memo about passage " + std::to_string(m);
        memo.QuestionID = anyQuestion(random);
        memo.SourceID = anySource(random);
        memo.Length = anyLength(random);
        memo.Start = anyStart(memo.Length);
        memo.Timestamp = stamp;
        store(*db, memo);
    }

    const int valuesPerKey = 4;
    for (int k = 1; k <= size.metadataKeys; ++k) {
        store(*db, SourceMetadataKey{k, "Property " + std::to_string(k), k % 2 == 0, true});
        for (int v = 1; v <= valuesPerKey; ++v) {
            const int valueId = (k - 1) * valuesPerKey + v;
            store(*db, SourceMetadataValue{valueId, k, "Value " + std::to_string(valueId)});
        }
    }
    int link = 0;
    for (int s = 1; s <= size.sources; ++s) {
        for (int k = 1; k <= size.metadataKeys; ++k) {
            const int valueId = (k - 1) * valuesPerKey + 1
                                + static_cast<int>(random() % valuesPerKey);
            store(*db, SourceMetadata{++link, author(s), k, s, valueId, stamp});
        }
    }

    int membership = 0;
    for (int g = 1; g <= size.groups; ++g) {
        store(*db, Group{g, "Group " + std::to_string(g)});
        for (int m = g; m <= size.motifs; m += size.groups * 4) {
            store(*db, GroupMotif{++membership, g, m});
        }
    }
    for (int k = 1; k <= 9 && k <= size.motifs; ++k)
        store(*db, MotifShortcutKey{std::to_string(k), k});
    for (int c = 1; c <= size.chatMessages; ++c)
        store(*db, ChatMessage{c, author(c), "Message " + std::to_string(c), stamp});
    transaction.commit();
    db->close();
}

std::string openProjectScript()
{
    std::string sql = ProjectSchema::existingColumnsSql(DatabaseDriver::Sqlite) + ";\n";
    for (const auto &statement : ProjectSchema::repairStatements())
        sql += statement + ";\n";
    for (const auto &view : ProjectSchema::views()) {
        sql += "begin;\ndrop view if exists " + view.name + ";\ncreate view " + view.name + " as "
               + view.select + ";\ncommit;\n";
    }
    return sql;
}

} // namespace tessaro::bench
