/*
 * Builds the statements that fetch or delete by key once per record type, on first use, and leaves
 * the key value as the single bound parameter.
 */
#pragma once

#include "recordstore.h"

#include <string>

namespace tessaro::resolvers {

// SQL on the key column of R.
template<class R>
struct KeySql
{
    static const std::string &select()
    {
        static const std::string sql = std::string("select * from ") + R::TableName() + " where "
                                       + keyColumn() + " = ? limit 1";
        return sql;
    }
    static const std::string &remove()
    {
        static const std::string sql = std::string("delete from ") + R::TableName() + " where "
                                       + keyColumn() + " = ?";
        return sql;
    }

private:
    static std::string keyColumn()
    {
        // A column name cannot be bound like a value, so it enters the text quoted.
        return models::RecordStore<R>::quoted(models::RecordStore<R>::keyField().column);
    }
};

} // namespace tessaro::resolvers
