#pragma once

#include "database.h"

#include <functional>
#include <string>
#include <vector>

// For tests only: nothing in the service sets these. They let a test cause a database fault
// that a project file itself can no longer cause (its triggers never run).
namespace tessaro::models::testhooks {

// Called on the calling thread before every statement that Database::exec runs (not for the
// statements the hook itself runs). A hook may run statements on `db` or throw DatabaseError to
// make the statement fail. An empty hook removes it.
using StatementHook
    = std::function<void(Database &db, const std::string &sql, const std::vector<SqlValue> &params)>;
void setStatementHook(StatementHook hook);

} // namespace tessaro::models::testhooks
