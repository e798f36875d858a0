#pragma once

#include "entityfields.h"
#include "highlight.h"
#include "imodellist.h"
#include "source.h"

#include <QHash>
#include <QList>
#include <QUuid>

class QTimer;

// All sources of the open project, with the share of each source's text that codings cover and
// the share of all source text (roles "globalPercentageCoded" and "sourcePercentageCoded", whole
// percentages truncated toward zero). The coded lengths come from one service query, the text
// lengths from the session's answer model. Changes of codings, motifs and answers schedule one
// update 50 ms after the first of a burst; while a motif, answer-edit or coding batch is in
// flight the statistics are left alone, and the end of the batch schedules the update again.
class SourceModel : public IModelList<Source, int, SourceField>
{
    Q_OBJECT
    Q_PROPERTY(
        int globalPercentageCoded READ globalPercentageCoded NOTIFY globalPercentageCodedChanged)

public:
    explicit SourceModel(DataHelper &dataHelper, QObject *parent = nullptr);

    // The statistics roles, numbered after the last source field.
    static int GLOBAL_PERCENTAGE_CODED_ROLE();
    static int SOURCE_PERCENTAGE_CODED_ROLE();
    // The query of the coded lengths of all sources; with the answers' plain-text lengths (by
    // source and question id), each coding counts only the characters of its answer's text.
    static QString codedLengthQuery(const QHash<QPair<int, int>, int> &answerLengths = {});

    int globalPercentageCoded() const { return m_globalPercentageCoded; }
    // The export GUID of the row of that source, made and stored in the row first when it has
    // none; null for a source that the list does not hold. Other rows keep theirs.
    QUuid ensureExportGuid(int sourceId);
    // Whether an update is scheduled and has not run yet.
    bool isUpdatePending() const { return m_updatePending; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // False while a source import runs: its end reloads the rows.
    bool canReload() const override;
    void onFileClosed() override;
    void onFileOpened() override;
    void onModelUpdated(int row, const Source &source, QVector<int> changedRoles) override;

signals:
    void dataFetched(const QList<Source> &data);
    void globalPercentageCodedChanged();
    void modelUpdated(const Source &model);

private slots:
    void onDataFetched(const QList<Source> &data);
    void refreshAsync();
    void updateAllCodingStatsAsync();
    void delayedUpdateAllCodingStatsAsync();
    void onHighlightDeletedOrUpdated(const Highlight &highlight);

private:
    // Recomputes every statistic; with notify, ends with one dataChanged of the two roles over
    // all rows.
    void updateAllCodingStats(bool notify);
    void refresh(bool connectAnswerModel);
    void setGlobalPercentageCoded(int value, bool alwaysSignal);
    bool canUseAllHighlights() const;
    int percentageOf(int sourceId) const;

    QHash<int, int> m_codedLengths;
    QHash<int, int> m_answerLengths;
    qint64 m_totalAnswerLength = 0;
    int m_globalPercentageCoded = 0;
    bool m_updatePending = false;
    QTimer *m_statsTimer = nullptr;
};
