// The entity list model against a plain list model of the same motifs, each under one sorting
// proxy as the views have it: installing 10,000 rows (into an empty model, then over them) and
// reading 10 roles of every row through the proxy.

#include "benchsupport.h"
#include "imodellist.h"
#include "motif.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QSortFilterProxyModel>

#include <cstdio>
#include <memory>
#include <random>

using namespace tessaro::bench;

namespace {

// Generates two lists of motifs once and reuses them in every pass. A pass creates both models and
// their proxies afresh, times the two installs on each side, checks that the sides agree, then
// times a full read through each proxy. The proxies are attached before the installs, so their
// reaction to the model signals is timed too. Medians are printed after the last pass; a
// disagreement ends the program with status 1 and no figures.
constexpr int RowCount = 10000;
constexpr int Runs = 21;
constexpr int TitleRole = static_cast<int>(MotifField::title);

// The reference side: the same rows in a QAbstractListModel that resets on every install and
// answers data() with a switch.
class PlainMotifModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return QVariant();
        const Motif &motif = m_rows.at(index.row());
        switch (static_cast<MotifField>(role)) {
        case MotifField::motifId:
            return motif.motifId();
        case MotifField::parentMotifId:
            return motif.parentMotifId();
        case MotifField::color:
            return motif.color();
        case MotifField::title:
            return motif.title();
        case MotifField::description:
            return motif.description();
        case MotifField::timestamp:
            return motif.timestamp();
        case MotifField::author:
            return motif.author();
        case MotifField::x:
            return motif.x();
        case MotifField::y:
            return motif.y();
        case MotifField::visible:
            return motif.visible();
        }
        // Roles without a case, Qt::DisplayRole among them, end here with an invalid variant,
        // which readAll counts as 0.
        return QVariant();
    }

    QHash<int, QByteArray> roleNames() const override { return Motif::roleNamesForModel(); }

    void setRows(const QList<Motif> &rows)
    {
        // The assignment has to sit between the two calls, because the proxy drops its row mapping
        // on a reset. QList shares its data on assignment, so no motif is copied here.
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

private:
    QList<Motif> m_rows;
};

// The same seed gives the same list, and ids run from firstId without gaps. Both lists in main
// start at id 1, so the second install keeps the ids but brings other titles, and with them
// another sort order.
QList<Motif> makeMotifs(int firstId, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> letter('a', 'z');
    QList<Motif> motifs;
    motifs.reserve(RowCount);
    const QDateTime time(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < RowCount; ++i) {
        QString title;
        for (int k = 0; k < 12; ++k)
            title.append(QChar(letter(random)));
        // Every third motif is top level (-1). The others get an earlier motif as parent: with
        // firstId 1, i = 4 gives motif 5 the parent 1 + 4 / 3 = 2.
        motifs.append(Motif(firstId + i, i % 3 == 0 ? -1 : firstId + i / 3,
                            QColor::fromRgb(random()), title, QStringLiteral("about ") + title,
                            time.addSecs(i), QStringLiteral("ann"), i % 800, i % 600));
    }
    return motifs;
}

std::unique_ptr<QSortFilterProxyModel> sortedByTitle(QAbstractItemModel *source)
{
    auto proxy = std::make_unique<QSortFilterProxyModel>();
    proxy->setSourceModel(source);
    proxy->setSortRole(TitleRole);
    // The source is still empty here; the call fixes the sort column, and the proxy's default
    // dynamic sorting then orders the rows installed later.
    proxy->sort(0);
    return proxy;
}

// Reads roles 257 to 266 of every proxy row; returns a checksum so nothing is optimised away.
qint64 readAll(const QSortFilterProxyModel &proxy)
{
    // Counts valid variants, at most 10 per row, so 10,000 rows give at most 100,000.
    qint64 sum = 0;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QModelIndex index = proxy.index(row, 0);
        for (int role = 257; role <= 266; ++role)
            sum += proxy.data(index, role).isValid() ? 1 : 0;
    }
    return sum;
}

void printLine(const char *label, const char *reference, const std::vector<double> &ours,
               const std::vector<double> &plain)
{
    const double x = median(ours);
    const double y = median(plain);
    // A ratio above 1 means that ours took longer.
    std::printf("%s: ours %.1f ms, %s %.1f ms, ratio %.2f\n", label, x, reference, y, x / y);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<Motif> first = makeMotifs(1, 1);
    const QList<Motif> second = makeMotifs(1, 2);
    DataHelper &dataHelper = TPJFile::instance()->dataHelper();

    std::vector<double> oursInstall, plainInstall, oursRead, plainRead;
    for (int run = 0; run < Runs; ++run) {
        // New models in each pass, so that the first install meets an empty model again. Each
        // model is declared before its proxy and therefore outlives it.
        IModelList<Motif, int, MotifField> ours(dataHelper);
        auto oursProxy = sortedByTitle(&ours);
        PlainMotifModel plain;
        auto plainProxy = sortedByTitle(&plain);
        const auto installOurs = [&] {
            const auto start = Clock::now();
            ours.setData(first);
            ours.setData(second);
            oursInstall.push_back(millisecondsSince(start));
        };
        const auto installPlain = [&] {
            const auto start = Clock::now();
            plain.setRows(first);
            plain.setRows(second);
            plainInstall.push_back(millisecondsSince(start));
        };
        // Alternate which side runs first, so that neither always finds the caches warm.
        if (run % 2 == 0) {
            installOurs();
            installPlain();
        } else {
            installPlain();
            installOurs();
        }

        // Stands between the timed spans. Asking both proxies for rowCount() also makes sure that
        // their row mappings exist before reading is timed.
        if (oursProxy->rowCount() != RowCount || plainProxy->rowCount() != RowCount
            || oursProxy->index(0, 0).data(TitleRole) != plainProxy->index(0, 0).data(TitleRole)) {
            std::fprintf(stderr, "the two sides disagree\n");
            return 1;
        }

        auto start = Clock::now();
        const qint64 oursSum = readAll(*oursProxy);
        oursRead.push_back(millisecondsSince(start));
        start = Clock::now();
        const qint64 plainSum = readAll(*plainProxy);
        plainRead.push_back(millisecondsSince(start));
        if (oursSum != plainSum) {
            std::fprintf(stderr, "the two sides read different values\n");
            return 1;
        }
    }

    printLine("install 10k rows", "plain reset", oursInstall, plainInstall);
    printLine("read 10k rows x 10 roles", "plain", oursRead, plainRead);
    return 0;
}
