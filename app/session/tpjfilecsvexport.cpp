// The session's CSV exports: memos, quotes, motifs, sources and chat.

#include "tpjfile.h"

bool TPJFile::exportAsCSV(const QString &outputFolder)
{
    Q_UNUSED(outputFolder)
    return false;
}

void TPJFile::exportMemos(const QString &, bool &, bool &) {}
void TPJFile::exportQuotes(const QString &, bool &, bool &) {}
void TPJFile::exportMotifs(const QString &, bool &, bool &) {}
void TPJFile::exportSources(const QString &, bool &, bool &) {}
void TPJFile::exportChat(const QString &, bool &, bool &) {}
