#pragma once

#include <QLoggingCategory>

// The debug messages of the highlighter and its text item; the start-up's filter rules switch
// them off by the category's name.
Q_DECLARE_LOGGING_CATEGORY(highlighterC)
