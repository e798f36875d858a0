/*
 * Lets a test check a list model's behaviour as plain text. LoggingList overrides the model's
 * hooks and notes their calls in a log, together with row removals and deletions, so that their
 * relative order can be compared; its list query returns whatever the test put in fetched.
 * ModelSpies watches a model from outside and turns the notifications since the last reading into
 * one line, which equals noSignals when nothing was emitted. The lists are built on the data
 * helper of the one TPJFile instance, so they share it.
 */
#pragma once

// What the list-model tests share: entity list models that log their hooks and spies on every
// notification of a model.

#include "imodellist.h"
#include "motif.h"
#include "preference.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>

#include <memory>

// Everything but id, title and colour is fixed, the time included, so equal arguments give motifs
// with equal values.
inline Motif motif(int id, const QString &title, const QColor &color = QColor(Qt::red))
{
    return Motif(id, -1, color, title, QString(), QDateTime(QDate(2024, 5, 1), QTime(12, 0)),
                 QStringLiteral("ann"), 10, 20);
}

// Roles 260 and 262 give [260,262], in the order received; an empty list gives [].
inline QString rolesText(const QVector<int> &roles)
{
    QStringList parts;
    for (int role : roles)
        parts.append(QString::number(role));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// A list model whose hooks and notifications go into one log, in the order they happen, and
// whose list query answers a prepared list.
template<typename T, typename K, typename F>
class LoggingList : public IModelList<T, K, F>
{
public:
    using Base = IModelList<T, K, F>;

    LoggingList()
        : Base(TPJFile::instance()->dataHelper())
    {
        // Connected during construction, before a test can add slots of its own, so the removal is
        // logged ahead of whatever those slots cause.
        QObject::connect(this, &QAbstractItemModel::rowsRemoved, this,
                         [this](const QModelIndex &, int first, int last) {
                             log.append(QStringLiteral("rowsRemoved %1-%2").arg(first).arg(last));
                         });
        QObject::connect(this, &IModelListBase::modelDeleted, this,
                         [this] { log.append(QStringLiteral("modelDeleted")); });
    }

    bool canReload() const override { return reloadAllowed; }
    QList<T> findAllItems() const override
    {
        ++queries;
        return fetched;
    }
    void onFileOpened() override
    {
        // Logged before the reload is requested, so this line precedes whatever the reload
        // triggers.
        log.append(QStringLiteral("onFileOpened"));
        this->asyncReload();
    }
    void onFileClosed() override
    {
        // The flag is read while the hook runs, so the log shows its state at that point of
        // closing.
        log.append(QStringLiteral("onFileClosed flag=%1").arg(this->hasInitialDataSet()));
    }
    void onModelDeleted(int row, const T &item) override
    {
        log.append(QStringLiteral("onModelDeleted %1 %2").arg(row).arg(keyText(item)));
    }
    void onModelRemoved(int row, const T &item) override
    {
        log.append(QStringLiteral("onModelRemoved %1 %2").arg(row).arg(keyText(item)));
    }
    void onModelChanged() override { log.append(QStringLiteral("onModelChanged")); }
    void onModelAdded(int row, const T &item) override
    {
        log.append(QStringLiteral("onModelAdded %1 %2").arg(row).arg(keyText(item)));
    }
    void onModelUpdated(int row, const T &item, QVector<int> changedRoles) override
    {
        log.append(QStringLiteral("onModelUpdated %1 %2 %3")
                       .arg(row)
                       .arg(keyText(item), rolesText(changedRoles)));
    }

    // Going through QVariant lets one function print both the int keys of motifs and the string
    // keys of preferences.
    static QString keyText(const T &item) { return QVariant(item.getId()).toString(); }

    QStringList log;
    QList<T> fetched;
    bool reloadAllowed = true;
    mutable int queries = 0;
};

using MotifList = LoggingList<Motif, int, MotifField>;
using PreferenceList = LoggingList<Preference, QString, PreferenceField>;

// Counts every notification of a model; counts() gives them as one line and starts again.
class ModelSpies
{
public:
    // Beside the spies, a tester checks the model's signals and rows as they change and reports a
    // violation as a failure of the running test.
    explicit ModelSpies(IModelListBase *model)
        : m_tester(
            new QAbstractItemModelTester(model,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest))
        , m_reset(model, &QAbstractItemModel::modelReset)
        , m_inserted(model, &QAbstractItemModel::rowsInserted)
        , m_removed(model, &QAbstractItemModel::rowsRemoved)
        , m_dataChanged(model, &QAbstractItemModel::dataChanged)
        , m_initial(model, &IModelListBase::initialDataSet)
        , m_updated(model, &IModelListBase::modelUpdated)
        , m_deleted(model, &IModelListBase::modelDeleted)
        , m_fetched(model, &IModelListBase::asyncDataFetched)
    {
    }

    // "reset inserted removed dataChanged initialDataSet modelUpdated modelDeleted fetched"
    QString counts()
    {
        const QString text = QStringLiteral("reset=%1 ins=%2 rem=%3 dc=%4 init=%5 upd=%6 del=%7 "
                                            "fetch=%8")
                                 .arg(m_reset.count())
                                 .arg(m_inserted.count())
                                 .arg(m_removed.count())
                                 .arg(m_dataChanged.count())
                                 .arg(m_initial.count())
                                 .arg(m_updated.count())
                                 .arg(m_deleted.count())
                                 .arg(m_fetched.count());
        // Holds the notices of this reading alone: a change of rows 0 to 3 in role 260 becomes 0-3
        // [260]. This has to happen before the spies are cleared, because the arguments live in
        // them.
        lastDataChanged.clear();
        for (const QList<QVariant> &args : qAsConst(m_dataChanged)) {
            lastDataChanged.append(QStringLiteral("%1-%2 %3")
                                       .arg(args.at(0).value<QModelIndex>().row())
                                       .arg(args.at(1).value<QModelIndex>().row())
                                       .arg(rolesText(args.at(2).value<QVector<int>>())));
        }
        for (QSignalSpy *spy : {&m_reset, &m_inserted, &m_removed, &m_dataChanged, &m_initial,
                                &m_updated, &m_deleted, &m_fetched})
            spy->clear();
        return text;
    }

    // The ranges and roles of the dataChanged notices that the last counts() saw.
    QStringList lastDataChanged;

private:
    // The tester is made without a parent, so this pointer is its sole owner.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QSignalSpy m_reset;
    QSignalSpy m_inserted;
    QSignalSpy m_removed;
    QSignalSpy m_dataChanged;
    QSignalSpy m_initial;
    QSignalSpy m_updated;
    QSignalSpy m_deleted;
    QSignalSpy m_fetched;
};

// Has to match the format in counts character for character, as it stands for a reading with every
// count at 0; a new spy needs an entry in both.
inline QString noSignals()
{
    return QStringLiteral("reset=0 ins=0 rem=0 dc=0 init=0 upd=0 del=0 fetch=0");
}
