#include "tessaroproject.h"

#include "databaseerror.h"
#include "jsontext_p.h"
#include "recordmapping.h"
#include "recordstore.h"
#include "transaction.h"

#include <boost/json.hpp>

#include <cctype>
#include <limits>
#include <type_traits>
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

// ---- Reading ------------------------------------------------------------------------------

bool sameKey(std::string_view a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && !b[i];
}

bool readInteger(const boost::json::value &value, std::int64_t &target)
{
    if (value.is_int64()) {
        target = value.get_int64();
        return true;
    }
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (value.is_uint64() && value.get_uint64() <= largest) {
        target = static_cast<std::int64_t>(value.get_uint64());
        return true;
    }
    return false;
}

template<class R>
bool readRecord(const boost::json::value &value, R &record);

template<class R>
bool readField(const boost::json::value &value, R &record, const Field<R> &field)
{
    return std::visit(
        [&value, &record](auto member) -> bool {
            auto &target = record.*member;
            using Member = std::decay_t<decltype(target)>;
            if (value.is_null()) {
                target = Member();
                return true;
            }
            if constexpr (std::is_same_v<Member, std::int64_t>) {
                return readInteger(value, target);
            } else if constexpr (std::is_same_v<Member, int>) {
                std::int64_t wide = 0;
                if (!readInteger(value, wide) || wide < std::numeric_limits<int>::min()
                    || wide > std::numeric_limits<int>::max())
                    return false;
                target = static_cast<int>(wide);
                return true;
            } else if constexpr (std::is_same_v<Member, std::string>
                                 || std::is_same_v<Member, std::optional<std::string>>) {
                if (!value.is_string())
                    return false;
                target = std::string(value.get_string());
                return true;
            } else if constexpr (std::is_same_v<Member, std::optional<bool>>) {
                if (!value.is_bool())
                    return false;
                target = value.get_bool();
                return true;
            } else if constexpr (std::is_same_v<Member, Timestamp>) {
                if (!value.is_string())
                    return false;
                const auto parsed = Timestamp::parseRfc3339(std::string(value.get_string()));
                if (!parsed)
                    return false;
                target = *parsed;
                return true;
            } else {
                // The codings of a motif: read for their form, then dropped.
                if (!value.is_array())
                    return false;
                for (const auto &element : value.get_array()) {
                    Highlight ignored;
                    if (!readRecord(element, ignored))
                        return false;
                }
                return true;
            }
        },
        field.member);
}

template<class R>
bool readRecord(const boost::json::value &value, R &record)
{
    record = R();
    if (value.is_null())
        return true;
    if (!value.is_object())
        return false;
    for (const auto &entry : value.get_object()) {
        for (const auto &field : R::fields()) {
            if (!sameKey(entry.key(), field.jsonKey))
                continue;
            if (!readField(entry.value(), record, field))
                return false;
            break;
        }
    }
    // Fields that are not stored are read for their form and dropped.
    for (const auto &field : R::fields()) {
        if (!field.stored)
            setFieldValue(record, field, SqlValue());
    }
    return true;
}

template<class R>
bool readList(const boost::json::value &value, std::vector<R> &list)
{
    list.clear();
    if (value.is_null())
        return true;
    if (!value.is_array())
        return false;
    list.resize(value.get_array().size());
    std::size_t i = 0;
    for (const auto &element : value.get_array()) {
        if (!readRecord(element, list[i++]))
            return false;
    }
    return true;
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
    // The keys already stored, read once: most tables have no index on their key, so asking
    // the database for each record would read the table once per record.
    std::unordered_set<std::string> keys;
    const SqlResult stored = db.query(std::string("select ")
                                      + Store::quoted(Store::keyField().column) + " from "
                                      + R::TableName());
    for (std::size_t row = 0; row < stored.rowCount(); ++row) {
        if (!stored.value(row, 0).isNull())
            keys.insert(stored.value(row, 0).toText());
    }
    const bool automatic = hasAutomaticKey<R>();
    static const std::string insertWithoutKey = [] {
        std::string columns, marks;
        for (const auto &field : R::fields()) {
            if (!field.stored || &field == &Store::keyField())
                continue;
            columns += (columns.empty() ? "" : ", ") + Store::quoted(field.column);
            marks += marks.empty() ? "?" : ", ?";
        }
        return std::string("insert into ") + R::TableName() + " (" + columns + ") values ("
               + marks + ")";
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
            Store::update(db, record);
        } else {
            Store::insert(db, record);
            keys.insert(keyText);
        }
    }
}

} // namespace

void TessaroProject::Load(Database &db)
{
    forEachList([&db](const char *key, auto &list) {
        using R = typename std::decay_t<decltype(list)>::value_type;
        list.clear();
        const std::string source =
            std::string(key) == "highlights" ? "v_highlight" : R::TableName();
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

std::optional<TessaroProject> TessaroProject::fromJson(const boost::json::value &value)
{
    if (!value.is_object())
        return std::nullopt;
    TessaroProject project;
    bool readable = true;
    for (const auto &entry : value.get_object()) {
        project.forEachList([&](const char *key, auto &list) {
            if (readable && sameKey(entry.key(), key) && !readList(entry.value(), list))
                readable = false;
        });
        if (!readable)
            return std::nullopt;
    }
    return project;
}

} // namespace tessaro::models
