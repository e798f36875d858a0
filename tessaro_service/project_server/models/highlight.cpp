#include "highlight.h"

#include "databaseerror.h"
#include "mapvalues_p.h"
#include "recordmapping.h"
#include "recordstore.h"

namespace tessaro::models {

using namespace mapvalues;

Highlight HighlightFromMap(const boost::json::object &values)
{
    Highlight h;
    takeInteger(values, "id", h.ID);
    takeInteger(values, "questionId", h.QuestionID);
    takeInteger(values, "motifId", h.MotifID);
    takeInteger(values, "sourceId", h.SourceID);
    takeInteger(values, "start", h.Start);
    takeInteger(values, "length", h.Length);
    takeText(values, "author", h.Author);
    takeTime(values, "timestamp", h.Timestamp);
    return h;
}

Error Highlight::CreateOrUpdate(Database &db) const
{
    using Store = RecordStore<Highlight>;
    try {
        Highlight stored = *this;
        stored.Timestamp = Timestamp::now();
        if (Store::exists(db, stored))
            Store::update(db, stored);
        else
            Store::insert(db, stored);
    } catch (const DatabaseError &e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

Error Highlight::Read(std::int64_t id, Database &db)
{
    try {
        // The coding's own columns, and the colour of its motif when the motif exists.
        const SqlResult result
            = db.query("select t1.*, t2.color from tbl_highlight as t1 left join tbl_motif as t2"
                       " on t1.\"motifId\" = t2.\"motifId\" where t1.\"highlightId\" = ? limit 1",
                       {id});
        if (result.empty())
            return std::string("record not found");
        *this = RecordReader<Highlight>(result.columns()).read(result, 0);
    } catch (const DatabaseError &e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

Error Highlight::Delete(Database &db) const
{
    if (ID <= 0)
        return std::string("highlight deletion failed: ID must be positive");
    try {
        db.exec("delete from tbl_highlight where \"highlightId\" = ?", {ID});
    } catch (const DatabaseError &e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

} // namespace tessaro::models
