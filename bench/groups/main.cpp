// A group of 500 motifs deleted and undone through the undo manager (its links first, then the
// group; the group first, then its links) in a project of
// 1,000 motifs in 20 groups (10,000 links), with a view that reads the count of motifs of each
// group row that reports a change, as the group editor does; until the group model shows the
// group again with 500 motifs. Against the same 1,002 mutations sent by a plain QWebSocket client
// until all replies came, each side on its own local service with its own copy.
#include "bareserviceclient.h"
#include "benchsupport.h"
#include "graphqltext.h"
#include "groupmodel.h"
#include "logoutput.h"
#include "motifgroupmodel.h"
#include "projectgenerator.h"
#include "sessionproject.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 5;
constexpr int groupCount = 20;
constexpr int motifsPerGroup = 500;
constexpr int motifCount = 1000;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_groups: %s\n", what);
    return 1;
}

// Group g holds the 500 motifs whose id has the parity of g.
bool writeGroups(const QString &project, const QString &scriptPath)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    QByteArray sql = "begin;\n";
    int linkId = 0;
    for (int group = 1; group <= groupCount; ++group) {
        sql += "insert into tbl_level(level, levelDescription) values (" + QByteArray::number(group)
               + ", 'Group " + QByteArray::number(group) + "');\n";
        for (int motif = 1 + group % 2; motif <= motifCount; motif += 2)
            sql += "insert into tbl_level_motif(id, level, motifId) values ("
                   + QByteArray::number(++linkId) + ", " + QByteArray::number(group) + ", "
                   + QByteArray::number(motif) + ");\n";
    }
    sql += "commit;\n";
    script.write(sql);
    script.close();
    return tessaro::bench::runSqlite3(project.toStdString(), scriptPath.toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tessaro::bench::dropLogOutputUnlessDebugging();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-groups-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    const tessaro::bench::ProjectSize size = tessaro::bench::sourcesOnly(10, motifCount, 100);
    const QString generated = dir.filePath("generated.tpj");
    tessaro::bench::generateProject(generated.toStdString(), size);
    if (!writeGroups(generated, dir.filePath("groups.sql")))
        return fail("cannot add the groups");
    tessaro::bench::copyProject(generated.toStdString(), {dir.filePath("ours.tpj").toStdString(),
                                                          dir.filePath("bare.tpj").toStdString()});

    BareServiceClient bare;
    if (!bare.start() || !bare.openProject(dir.filePath("bare.tpj")))
        return fail("cannot open the bare side's project");
    TPJFile *session = TPJFile::instance();
    session->init();
    if (!tessaro::bench::openOnSession(dir.filePath("ours.tpj")))
        return fail("cannot open our project");
    GroupModel *groups = session->getGroupModel();
    MotifGroupModel *links = session->getMotifGroupModel();
    if (groups->rowCount() != groupCount || links->rowCount() != groupCount * motifsPerGroup)
        return fail("our models are not complete after the open");

    // The group editor's view: every reported row's count is read.
    qint64 countsRead = 0;
    QObject::connect(groups, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             countsRead += groups->index(row)
                                               .data(GroupModel::ASSOCIATED_MOTIFS_COUNT_ROLE())
                                               .toInt();
                     });

    const int groupId = 1;
    const Group group = groups->findItemWithId(groupId);
    const QList<MotifGroup> members = links->findWithGroup(groupId);
    if (members.size() != motifsPerGroup)
        return fail("the group does not hold 500 motifs");
    QStringList texts;
    for (const MotifGroup &link : members)
        texts.append(removeMutation(link));
    texts.append(removeMutation(group));
    texts.append(saveMutation(group));
    for (const MotifGroup &link : members)
        texts.append(saveMutation(link));

    bool groupGone = false;
    QObject::connect(groups, &QAbstractItemModel::rowsRemoved,
                     [&] { groupGone = groups->findIndexOfItemWithId(groupId) < 0; });
    const auto restored = [&] {
        const int row = groups->findIndexOfItemWithId(groupId);
        return groupGone && row >= 0
               && groups->index(row).data(GroupModel::ASSOCIATED_MOTIFS_COUNT_ROLE()).toInt()
                      == motifsPerGroup;
    };

    UndoManager manager(session);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < runs; ++run) {
        groupGone = false;
        QElapsedTimer timer;
        timer.start();
        // The group editor's Delete and the tool bar's Undo.
        manager.deleteGroup(groupId);
        manager.undo();
        while (!restored() && timer.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        manager.clearStack();
        if (!restored() || links->rowCount() != groupCount * motifsPerGroup)
            return fail("our group did not come back with its 500 motifs");

        timer.start();
        if (bare.sendAll(texts) != texts.size())
            return fail("the bare side's replies did not all come");
        theirs.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (countsRead == 0)
        return fail("the view read no count");
    tessaro::bench::printComparison("group delete and undo", "bare", ours, theirs);
    session->closeAndReset();
    return 0;
}
