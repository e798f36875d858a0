#pragma once

#include "batchoperationmanager.h"
#include "highlight.h"

#include <QHash>
#include <QList>

class TPJFile;

// What the motif merge and duplicate share.
namespace MotifCodings {

using Pair = BatchOperationManager::Pair;

// The stored codings of the motif from one read, grouped per answer, each group in the service's
// order; every coding has a record of its own.
QHash<Pair, QList<Highlight>> byAnswer(TPJFile *file, int motifId);
// Every answer of the project, source by source and within each question by question, in the
// order of the session's models.
QList<Pair> answersInOrder(TPJFile *file);
// count new coding ids reserved by the service, up to 2,000 in one request; fewer when it could
// not give them all.
QList<int> reserveCodingIds(TPJFile *file, int count);

} // namespace MotifCodings
