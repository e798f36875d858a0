#pragma once

#include <QLoggingCategory>

// The application's named logging categories. Each is created on first use with Qt's default
// enablement; the start-up's filter rules switch some of their output off. The category of the
// entity readers, "fieldExtractor", lives with them (fieldextractor.h), the highlighter's,
// "highlighter", with the text item (highlighterlog.h), and the change tracker's,
// "documentChangeTracker", with the tracker (changetrackerlog.h).
Q_DECLARE_LOGGING_CATEGORY(fileImport)
Q_DECLARE_LOGGING_CATEGORY(appHelper)
