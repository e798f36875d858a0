/*
 * Defines the logging category that the change tracker's debug messages go through.
 */
#include "changetrackerlog.h"

Q_LOGGING_CATEGORY(documentChangeTrackerC, "documentChangeTracker")
