#pragma once

// Installs the controller's folder helpers as the report viewer's folder operations.
void installShellReportFolders();
