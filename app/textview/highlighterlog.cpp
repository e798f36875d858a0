/*
 * Defines the logging category under which the highlighter writes its debug messages.
 */
#include "highlighterlog.h"

Q_LOGGING_CATEGORY(highlighterC, "highlighter")
