/*
 * Defines the two categories under the names that filter rules match.
 */
#include "logcategories.h"

Q_LOGGING_CATEGORY(fileImport, "fileImport")
Q_LOGGING_CATEGORY(appHelper, "appHelper")
