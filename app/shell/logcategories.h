#pragma once

#include <QLoggingCategory>

// The application's named logging categories. Each is created on first use with Qt's default
// enablement; the start-up's filter rules switch some of their output off. The category of the
// entity readers, "fieldExtractor", lives with them (fieldextractor.h), and the highlighter's,
// "highlighter", with the text item (highlighterlog.h).
Q_DECLARE_LOGGING_CATEGORY(documentChangeTracker)
Q_DECLARE_LOGGING_CATEGORY(fileImport)
Q_DECLARE_LOGGING_CATEGORY(appHelper)
