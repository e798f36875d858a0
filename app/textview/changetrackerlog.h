#pragma once

#include <QLoggingCategory>

// The debug messages of the document change tracker; the start-up's filter rules switch all of
// its output off by the category's name.
Q_DECLARE_LOGGING_CATEGORY(documentChangeTrackerC)
