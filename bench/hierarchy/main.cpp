// The rebuild of the motif hierarchy model (reloadMotifs with its filtering and sorting) for a
// motif with 30 children of 10 children each among 2,000 motifs, against a plain depth-first walk
// over a copy of the same motif list that yields the same id list.
#include "benchsupport.h"
#include "motif.h"
#include "motifhierarchymodel.h"
#include "motifmodel.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int motifCount = 2000;
constexpr int children = 30;
constexpr int grandchildren = 10;
constexpr int shownMotif = 1;
constexpr int runs = 21;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_hierarchy: %s\n", what);
    return 1;
}

Motif motif(int id, int parentId)
{
    return Motif(id, parentId, QColor(Qt::blue), QStringLiteral("m%1").arg(id), QString(),
                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QStringLiteral("bench"), 10, 20);
}

// Motif 1 with its 30 children and their 300 children, spread among 1,669 motifs of other trees
// (top-level motifs with ten children each), so that the hierarchy's rows are scattered over the
// model and its children do not come in id order.
QList<Motif> motifs()
{
    QList<Motif> shown{motif(shownMotif, -1)};
    int next = shownMotif + 1;
    QList<int> childIds;
    for (int child = 0; child < children; ++child) {
        childIds.append(next);
        shown.append(motif(next++, shownMotif));
    }
    for (int child = 0; child < children; ++child) {
        for (int grandchild = 0; grandchild < grandchildren; ++grandchild)
            shown.append(motif(next++, childIds.at((child * 7) % children)));
    }
    QList<Motif> all;
    int otherParent = -1;
    int shownIndex = 0;
    while (next <= motifCount || shownIndex < shown.size()) {
        if (shownIndex < shown.size() && (all.size() % 6 == 0 || next > motifCount)) {
            all.append(shown.at(shownIndex++));
            continue;
        }
        if ((next % 11) == 0)
            otherParent = next;
        all.append(motif(next, (next % 11) == 0 ? -1 : otherParent));
        ++next;
    }
    return all;
}

// The reference: the same depth-first list from a copy of the rows, by plain scans.
QList<int> plainWalk(const MotifModel &model, int rootId)
{
    const QList<Motif> rows = model.items();
    QList<int> ids{rootId};
    for (const Motif &child : rows) {
        if (child.parentMotifId() != rootId)
            continue;
        ids.append(child.getId());
        for (const Motif &grandchild : rows) {
            if (grandchild.parentMotifId() == child.getId())
                ids.append(grandchild.getId());
        }
    }
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(discardMessages);
    TPJFile *session = TPJFile::instance();
    session->init();
    MotifModel &model = *session->getMotifModel();
    model.setData(motifs());
    if (model.rowCount() != motifCount)
        return fail("the motif list is not complete");

    const QList<int> expected = plainWalk(model, shownMotif);
    if (expected.size() != 1 + children + children * grandchildren)
        return fail("the plain walk misses motifs");

    std::vector<double> ours;
    std::vector<double> reference;
    for (int run = 0; run < runs; ++run) {
        // A fresh model shows nothing; setting the motif rebuilds at once.
        auto hierarchy = std::make_unique<MotifHierarchyModel>();
        QElapsedTimer timer;
        timer.start();
        hierarchy->setMotifId(shownMotif);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (hierarchy->motifIds() != expected)
            return fail("the model's rows differ from the plain walk");

        timer.restart();
        const QList<int> walked = plainWalk(model, shownMotif);
        reference.push_back(timer.nsecsElapsed() / 1e6);
        if (walked != expected)
            return fail("the plain walk is not stable");
    }
    tessaro::bench::printComparison("hierarchy rebuild", "plain walk", ours, reference);
    return 0;
}
