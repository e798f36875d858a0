#include "projectschema.h"

#include "chatmessage.h"
#include "group.h"
#include "groupmotif.h"
#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "motifshortcutkey.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"

namespace tessaro::models {

namespace {

template<class R>
ProjectSchema::Table tableOf()
{
    ProjectSchema::Table table{R::TableName(), {}};
    for (const auto &field : R::fields()) {
        if (field.stored)
            table.columns.push_back({field.column, field.kind, field.primaryKey});
    }
    return table;
}

std::string quoted(const std::string &name)
{
    return "\"" + name + "\"";
}

struct KeyIndex
{
    std::string name;
    std::string table;
    std::string column;
};

// An index on the key of every table whose key is a plain column: saves and removes find their
// row by it, and without the index each of them reads the whole table.
std::vector<KeyIndex> keyIndexes()
{
    std::vector<KeyIndex> indexes;
    for (const auto &table : ProjectSchema::tables()) {
        if (!table.columns.empty() && !table.columns.front().primaryKey)
            indexes.push_back({table.name + "_by_key", table.name, table.columns.front().name});
    }
    return indexes;
}

} // namespace

const std::vector<ProjectSchema::Table> &ProjectSchema::tables()
{
    static const std::vector<Table> all = {
        tableOf<Highlight>(),
        tableOf<GroupMotif>(),
        tableOf<Group>(),
        tableOf<Memo>(),
        tableOf<Preference>(),
        tableOf<QuestionAnswer>(),
        tableOf<Question>(),
        tableOf<MotifShortcutKey>(),
        tableOf<Motif>(),
        tableOf<Source>(),
        tableOf<SourceMetadata>(),
        tableOf<SourceMetadataKey>(),
        tableOf<SourceMetadataValue>(),
        tableOf<ChatMessage>(),
    };
    return all;
}

std::string ProjectSchema::columnType(const Column &column, DatabaseDriver driver)
{
    const bool pg = driver == DatabaseDriver::Postgres;
    if (column.primaryKey)
        return pg ? "bigserial" : "integer primary key autoincrement";
    switch (column.kind) {
    case FieldKind::Integer:
        return "bigint";
    case FieldKind::MachineInteger:
        return "integer";
    case FieldKind::Text:
    case FieldKind::OptionalText:
        return pg ? "text" : "varchar(255)";
    case FieldKind::OptionalFlag:
        return pg ? "boolean" : "bool";
    case FieldKind::Time:
        return pg ? "timestamp with time zone" : "datetime";
    case FieldKind::HighlightList:
        break;
    }
    return "text";
}

std::string ProjectSchema::createTableSql(const Table &table, DatabaseDriver driver)
{
    std::string sql = "create table " + table.name + " (";
    std::string primaryKey;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column &column = table.columns[i];
        sql += (i ? ", " : "") + quoted(column.name) + " " + columnType(column, driver);
        if (column.primaryKey)
            primaryKey = column.name;
    }
    if (driver == DatabaseDriver::Postgres && !primaryKey.empty())
        sql += ", primary key (" + quoted(primaryKey) + ")";
    return sql + ")";
}

std::string ProjectSchema::addColumnSql(const Table &table, const Column &column,
                                        DatabaseDriver driver)
{
    return "alter table " + table.name + " add column " + quoted(column.name) + " "
           + columnType(column, driver);
}

std::string ProjectSchema::existingColumnsSql(DatabaseDriver driver)
{
    if (driver == DatabaseDriver::Postgres)
        return "select table_name, column_name from information_schema.columns "
               "where table_schema = current_schema()";
    return "select m.name, p.name from sqlite_master as m join pragma_table_info(m.name) as p "
           "where m.type = 'table'";
}

const std::vector<std::string> &ProjectSchema::repairStatements()
{
    static const std::vector<std::string> statements = {
        // Parents that are the motif itself, below -1, or no motif at all become top level.
        "update tbl_motif set \"parentMotifId\" = -1 where \"parentMotifId\" <> -1 and "
        "(\"parentMotifId\" = \"motifId\" or \"parentMotifId\" < -1 or "
        "\"parentMotifId\" not in (select \"motifId\" from tbl_motif))",
        // Older versions stored fractional canvas positions.
        "update tbl_motif set x = round(x), y = round(y)",
        // Codings of a motif or source that no longer exists.
        "delete from tbl_highlight where \"motifId\" not in (select \"motifId\" from tbl_motif) "
        "or \"sourceId\" not in (select \"sourceId\" from tbl_source)",
        // Metadata links of a source that no longer exists.
        "delete from tbl_source_metadata where "
        "\"sourceId\" not in (select \"sourceId\" from tbl_source)",
    };
    return statements;
}

const std::vector<std::string> &ProjectSchema::repairChecks()
{
    static const std::vector<std::string> checks = {
        "select 1 from tbl_motif where \"parentMotifId\" <> -1 and "
        "(\"parentMotifId\" = \"motifId\" or \"parentMotifId\" < -1 or "
        "\"parentMotifId\" not in (select \"motifId\" from tbl_motif)) limit 1",
        "select 1 from tbl_motif where x <> round(x) or y <> round(y) limit 1",
        "select 1 from tbl_highlight where \"motifId\" not in (select \"motifId\" from tbl_motif) "
        "or \"sourceId\" not in (select \"sourceId\" from tbl_source) limit 1",
        "select 1 from tbl_source_metadata where "
        "\"sourceId\" not in (select \"sourceId\" from tbl_source) limit 1",
    };
    return checks;
}

const std::vector<std::string> &ProjectSchema::indexNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all{"highlight_by_motif", "highlight_by_text",
                                     "question_answer_by_source"};
        for (const auto &index : keyIndexes())
            all.push_back(index.name);
        return all;
    }();
    return names;
}

const std::vector<ProjectSchema::Reference> &ProjectSchema::references()
{
    static const std::vector<Reference> all = {
        {"tbl_motif",
         {{"tbl_highlight", "motifId"},
          {"tbl_level_motif", "motifId"},
          {"tbl_motif_shortcut_key", "motifId"}}},
        {"tbl_source",
         {{"tbl_highlight", "sourceId"},
          {"tbl_memo", "sourceId"},
          {"tbl_question_answer", "sourceId"},
          {"tbl_source_metadata", "sourceId"}}},
        {"tbl_question",
         {{"tbl_highlight", "questionId"},
          {"tbl_memo", "questionId"},
          {"tbl_question_answer", "questionId"}}},
    };
    return all;
}

const std::vector<std::string> &ProjectSchema::indexStatements()
{
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> all{
            // Overlap counts and per-motif reads look codings up by motif, then by text.
            "create index if not exists highlight_by_motif on tbl_highlight "
            "(\"motifId\", \"sourceId\", \"questionId\")",
            // The text views and the search read the codings of one source or one answer.
            "create index if not exists highlight_by_text on tbl_highlight "
            "(\"sourceId\", \"questionId\")",
            // A source's answers are read without reading every answer's text.
            "create index if not exists question_answer_by_source on tbl_question_answer "
            "(\"sourceId\", \"questionId\")",
        };
        for (const auto &index : keyIndexes())
            all.push_back("create index if not exists " + index.name + " on " + index.table + " ("
                          + quoted(index.column) + ")");
        return all;
    }();
    return statements;
}

const std::vector<ProjectSchema::View> &ProjectSchema::views()
{
    static const std::vector<View> all = {
        {"v_highlight", "select t1.*, t2.color from tbl_highlight as t1 "
                        "inner join tbl_motif as t2 on t1.\"motifId\" = t2.\"motifId\""},
        {"v_highlight_query",
         "select t1.*, t1.author as \"highlightAuthor\", t2.author as \"motifAuthor\", "
         "t3.level, t4.\"keyId\", t4.\"valueId\", t5.value, t1.timestamp as \"highlightDate\", "
         "t2.timestamp as \"motifDate\", t6.title as \"sourceTitle\", t2.color "
         "from tbl_highlight as t1 "
         "left join tbl_motif as t2 on t1.\"motifId\" = t2.\"motifId\" "
         "left join tbl_level_motif as t3 on t1.\"motifId\" = t3.\"motifId\" "
         "left join tbl_source_metadata as t4 on t1.\"sourceId\" = t4.\"sourceId\" "
         "left join tbl_source_metadata_value as t5 on t4.\"valueId\" = t5.\"valueId\" "
         "left join tbl_source as t6 on t1.\"sourceId\" = t6.\"sourceId\""},
        {"v_highlight_overlap",
         "select t1.\"highlightId\" as \"mainHighlightId\", t2.*, t2.start + t2.length as \"end\" "
         "from tbl_highlight as t1, (select * from tbl_highlight) as t2 "
         "where t1.\"highlightId\" <> t2.\"highlightId\" and t1.\"sourceId\" = t2.\"sourceId\" "
         "and t1.\"questionId\" = t2.\"questionId\" and "
         "((t1.start >= t2.start and t1.start < t2.start + t2.length) or "
         "(t1.start + t1.length > t2.start and t1.start <= t2.start + t2.length))"},
        {"v_metadata_key_occurrences",
         "select t1.\"keyId\", t2.key, count(distinct t1.\"sourceId\") as \"sourcesOccurrences\" "
         "from tbl_source_metadata as t1 "
         "inner join tbl_source_metadata_key as t2 on t1.\"keyId\" = t2.\"keyId\" "
         "group by t1.\"keyId\", t2.key"},
        {"v_metadata_overview",
         "select t1.*, t2.key, (select count(*) from tbl_source) as \"sourcesCount\", "
         "(select count(*) from tbl_source_metadata as t3 where t3.\"valueId\" = t1.\"valueId\") "
         "as \"valueOccurrences\", "
         "(select count(*) from tbl_source_metadata as t3 where t3.\"keyId\" = t1.\"keyId\") "
         "as \"keyOccurrences\", t4.\"sourcesOccurrences\" "
         "from tbl_source_metadata_value as t1 "
         "left join tbl_source_metadata_key as t2 on t1.\"keyId\" = t2.\"keyId\" "
         "inner join v_metadata_key_occurrences as t4 on t1.\"keyId\" = t4.\"keyId\""},
        {"v_motif_hierarchy",
         "select f.q0 as q0, coalesce(f.q1, -1) as q1, coalesce(g2.\"motifId\", -1) as q2 "
         "from (select g0.\"motifId\" as q0, g1.\"motifId\" as q1 from tbl_motif as g0 "
         "left join tbl_motif as g1 on g0.\"motifId\" = g1.\"parentMotifId\") as f "
         "left join tbl_motif as g2 on f.q1 = g2.\"parentMotifId\""},
    };
    return all;
}

} // namespace tessaro::models
