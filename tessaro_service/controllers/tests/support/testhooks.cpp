// Linked only into tessaro-service-testhooks: faults that a test switches on through the
// environment, in place of what a project file could once cause by itself.

#include "databasetesthooks.h"

#include <cstdlib>
#include <string>

namespace {

// TESSARO_TEST_SLOW_INSERT names a table: every insert into it first does seconds of database
// work, which the request's time budget interrupts.
struct SlowInsert
{
    SlowInsert()
    {
        const char *table = std::getenv("TESSARO_TEST_SLOW_INSERT");
        if (!table || !*table)
            return;
        const std::string prefix = std::string("insert into ") + table + " ";
        tessaro::models::testhooks::setStatementHook(
            [prefix](tessaro::models::Database &db, const std::string &sql,
                     const std::vector<tessaro::models::SqlValue> &) {
                if (sql.rfind(prefix, 0) != 0)
                    return;
                db.query("select count(*) from (with recursive c(x) as (select 1 union all "
                         "select x + 1 from c where x < 100000000) select x from c)");
            });
    }
} slowInsert;

} // namespace
