#include "memo.h"

#include "mapvalues_p.h"

namespace tessaro::models {

using namespace mapvalues;

Memo MemoFromMap(const boost::json::object &values)
{
    Memo m;
    takeInteger(values, "id", m.ID);
    takeInteger(values, "questionId", m.QuestionID);
    takeInteger(values, "sourceId", m.SourceID);
    takeInteger(values, "start", m.Start);
    takeInteger(values, "length", m.Length);
    takeText(values, "author", m.Author);
    if (const auto *content = values.if_contains("content"); content && content->is_string())
        m.Content = std::string(content->get_string());
    takeTime(values, "timestamp", m.Timestamp);
    return m;
}

} // namespace tessaro::models
