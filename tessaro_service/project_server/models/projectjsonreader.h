#pragma once

#include "tessaroproject.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::models {

// Reads a whole-project document straight from JSON text into records, without building a JSON
// tree first (documents of large projects run to tens of megabytes).
//
// Document rules: keys match lists and fields without regard to letter case, unknown keys are
// ignored, missing lists and null are empty, missing fields and null take the zero value; a value
// of the wrong kind anywhere (text for a number, a fraction in an integer, a time stamp that is
// not RFC 3339 text, a non-list for a list) makes the document unreadable. The fields that are
// not stored are read for their form and dropped. A key given twice keeps its last value.
class ProjectJsonReader
{
public:
    // The POST body of the whole-project route: an object with "name" and "project_json".
    struct Body
    {
        bool isObject = false;                  // false also for text that is not JSON
        bool nameGiven = false;                 // present and not null
        std::optional<std::string> name;        // set when the name is text
        bool documentGiven = false;             // "project_json" present and not null
        std::optional<TessaroProject> document; // set when the document is readable
    };

    static Body readBody(std::string_view text);
    // A document on its own; nullopt when the text is not a readable document.
    static std::optional<TessaroProject> readDocument(std::string_view text);
};

} // namespace tessaro::models
