#pragma once

#include <QList>
#include <QString>

class TPJFile;

// count new ids of the table of the type word ("highlight", "questionAnswer", ...), reserved by
// the service in requests of up to 2,000 aliased next-id fields; fewer when it could not give
// them all.
QList<int> reserveIds(TPJFile *file, const QString &typeWord, int count);
