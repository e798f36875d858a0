#include "tessaroproject.h"

#include "databaseerror.h"
#include "jsontext_p.h"
#include "projectjsonreader.h"
#include "projectschema.h"
#include "recordmapping.h"
#include "recordstore.h"
#include "transaction.h"

#include <limits>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace tessaro::models {

using namespace jsontext;

namespace {

// ---- Writing ------------------------------------------------------------------------------

template<class R>
void appendRecord(std::string &out, const R &record)
{
    out += '{';
    bool first = true;
    for (const auto &field : R::fields()) {
        if (!first)
            out += ',';
        first = false;
        out += '"';
        out += field.jsonKey; // keys are plain ASCII names
        out += "\":";
        std::visit(
            [&out, &record](auto member) {
                const auto &value = record.*member;
                using Member = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Member, std::int64_t> || std::is_same_v<Member, int>) {
                    appendInteger(out, value);
                } else if constexpr (std::is_same_v<Member, std::string>) {
                    appendString(out, value);
                } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
                    if (value)
                        appendString(out, *value);
                    else
                        out += "null";
                } else if constexpr (std::is_same_v<Member, std::optional<bool>>) {
                    out += value ? (*value ? "true" : "false") : "null";
                } else if constexpr (std::is_same_v<Member, Timestamp>) {
                    out += '"';
                    out += value.toRfc3339();
                    out += '"';
                } else {
                    out += "null"; // the codings of a motif travel in "highlights" only
                }
            },
            field.member);
    }
    out += '}';
}

// ---- Storing ------------------------------------------------------------------------------

template<class R>
bool hasAutomaticKey()
{
    return RecordStore<R>::keyField().primaryKey;
}

template<class R>
void persistList(Database &db, const std::vector<R> &list)
{
    using Store = RecordStore<R>;
    if (list.empty())
        return;
    const bool automatic = hasAutomaticKey<R>();
    // The keys already stored, read once: most tables have no index on their key, so asking
    // the database for each record would read the table once per record. In a SQLite file the
    // rows of such a table are also updated by their row ids, for the same reason.
    const bool byRow = !db.isPostgres() && !automatic;
    std::unordered_set<std::string> keys;
    std::unordered_map<std::string, std::vector<std::int64_t>> rowsOfKey;
    const SqlResult stored = db.query(std::string("select ") + (byRow ? "rowid, " : "")
                                      + Store::quoted(Store::keyField().column) + " from "
                                      + R::TableName());
    const std::size_t keyColumn = byRow ? 1 : 0;
    for (std::size_t row = 0; row < stored.rowCount(); ++row) {
        if (stored.value(row, keyColumn).isNull())
            continue;
        const std::string keyText = stored.value(row, keyColumn).toText();
        keys.insert(keyText);
        if (byRow)
            rowsOfKey[keyText].push_back(stored.value(row, 0).toInt());
    }
    static const std::string updateByRow = [] {
        const std::string &byKey = Store::updateSql();
        return byKey.substr(0, byKey.rfind(" where ")) + " where rowid = ?";
    }();
    static const std::string insertWithoutKey = [] {
        std::string columns, marks;
        for (const auto &field : R::fields()) {
            if (!field.stored || &field == &Store::keyField())
                continue;
            columns += (columns.empty() ? "" : ", ") + Store::quoted(field.column);
            marks += marks.empty() ? "?" : ", ?";
        }
        return std::string("insert into ") + R::TableName() + " (" + columns + ") values (" + marks
               + ")";
    }();
    for (const R &record : list) {
        const SqlValue key = Store::keyValue(record);
        if (automatic && key.toInt() == 0) {
            std::vector<SqlValue> values = Store::updateValues(record);
            values.pop_back(); // the key
            db.exec(insertWithoutKey, values);
            continue;
        }
        const std::string keyText = key.toText();
        if (keys.count(keyText)) {
            if (!byRow) {
                Store::update(db, record);
                continue;
            }
            std::vector<SqlValue> values = Store::updateValues(record);
            for (const std::int64_t rowid : rowsOfKey[keyText]) {
                values.back() = SqlValue(static_cast<long long>(rowid));
                db.exec(updateByRow, values);
            }
        } else {
            Store::insert(db, record);
            keys.insert(keyText);
        }
    }
}

// A table may hold each key once: a document that gives one key to two records is refused as a
// whole instead of keeping one of them. A key of 0 in a table with an automatic key names no row.
template<class R>
Error repeatedKey(const std::vector<R> &list)
{
    using Store = RecordStore<R>;
    const bool automatic = hasAutomaticKey<R>();
    std::unordered_set<std::string> keys;
    for (const R &record : list) {
        const SqlValue key = Store::keyValue(record);
        if (automatic && key.toInt() == 0)
            continue;
        if (!keys.insert(key.toText()).second)
            return std::string("the document gives two records of ") + R::TableName() + " the key "
                   + key.toText();
    }
    return std::nullopt;
}

} // namespace

void TessaroProject::Load(Database &db)
{
    forEachList([&db](const char *key, auto &list) {
        using R = typename std::decay_t<decltype(list)>::value_type;
        list.clear();
        // Codings carry their motif's colour as the view "v_highlight" gives it; its select is
        // read here itself, so that a file opened only for reading needs no view of its own.
        const std::string source = std::string(key) == "highlights"
                                       ? "(" + ProjectSchema::views().front().select
                                             + ") as codings"
                                       : std::string(R::TableName());
        try {
            // Rows go straight into records; no copy of the whole result is kept.
            std::optional<RecordReader<R>> reader;
            db.queryEach("select * from " + source, {},
                         [&](const std::vector<std::string> &columns,
                             const std::vector<SqlValue> &row) {
                             if (!reader)
                                 reader.emplace(columns);
                             list.push_back(reader->read(row));
                         });
        } catch (const DatabaseError &) {
            list.clear();
        }
    });
}

Error TessaroProject::Persist(Database &db) const
{
    Error repeated;
    forEachList([&repeated](const char *, const auto &list) {
        if (!repeated)
            repeated = repeatedKey(list);
    });
    if (repeated)
        return repeated;
    try {
        Transaction transaction(db);
        forEachList([&db](const char *, const auto &list) { persistList(db, list); });
        transaction.commit();
    } catch (const DatabaseError &e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

std::string TessaroProject::toJson() const
{
    std::string out;
    appendJson(out);
    return out;
}

void TessaroProject::appendJson(std::string &out) const
{
    std::size_t records = 0;
    forEachList([&records](const char *, const auto &list) { records += list.size(); });
    out.reserve(out.size() + records * 200 + 512);
    out += '{';
    bool firstList = true;
    forEachList([&out, &firstList](const char *key, const auto &list) {
        if (!firstList)
            out += ',';
        firstList = false;
        out += '"';
        out += key;
        out += "\":[";
        bool first = true;
        for (const auto &record : list) {
            if (!first)
                out += ',';
            first = false;
            appendRecord(out, record);
        }
        out += ']';
    });
    out += '}';
}

std::optional<TessaroProject> TessaroProject::fromJson(std::string_view text)
{
    return ProjectJsonReader::readDocument(text);
}

} // namespace tessaro::models
