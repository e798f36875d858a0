#pragma once

// Installs the controller's folder helpers as the report viewer's folder operations, and the
// viewer as the window a written report opens in.
void installShellReportFolders();
