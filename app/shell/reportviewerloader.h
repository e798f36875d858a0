#pragma once

#include <QString>

// Runs the report viewer on the page in the folder, in mode 1 (report) or 2 (word cloud), until it
// is closed. The viewer and the web engine it brings are loaded from their library, beside the
// program, when a page is first shown: the start-up does not wait for them. A library that cannot
// be loaded is named in an error box, and the folder is removed as the viewer would have.
void runReportViewer(const QString &page, const QString &folder, int mode);
