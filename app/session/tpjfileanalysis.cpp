// The session's analysis reads: partial answers and overlaps of motifs, and the metadata and
// coding overviews.

#include "tpjfile.h"

#include "dataaccess.h"

QVariantList TPJFile::partialAnswersForMotifs(const QList<int> &motifIds) const
{
    Q_UNUSED(motifIds)
    return {};
}

QVariantList TPJFile::partialAnswersForOverlapsBetweenMotifs(int motif1Id, int motif2Id) const
{
    Q_UNUSED(motif1Id)
    Q_UNUSED(motif2Id)
    return {};
}

bool TPJFile::canReparent(int motifId, int newParentId) const
{
    return m_motifModel && m_motifModel->canReparent(motifId, newParentId);
}

int TPJFile::getOverlap(int motifID1, int motifID2) const
{
    return m_dataHelper.getCount(QStringLiteral("{highlightOverlapCount(motifId1: %1 motifId2: %2)}")
                                     .arg(motifID1)
                                     .arg(motifID2),
                                 QStringLiteral("highlightOverlapCount"));
}

int TPJFile::getOverlappingMotifsCount(int motifId) const
{
    return m_dataHelper.getCount(QStringLiteral("{motifOverlapCount(id: %1)}").arg(motifId),
                                 QStringLiteral("motifOverlapCount"));
}

QVariantList TPJFile::metadataForReport(const QVariant &sourceId) const
{
    Q_UNUSED(sourceId)
    return {};
}

QVariantList TPJFile::metadataOverviewForKeyId(const QVariant &keyId) const
{
    Q_UNUSED(keyId)
    return {};
}

QVariantList TPJFile::metadataOverviewForKeyAndMotifId(const QVariant &keyId,
                                                       const QList<int> &motifIds) const
{
    Q_UNUSED(keyId)
    Q_UNUSED(motifIds)
    return {};
}

QVariantList TPJFile::highlightsOverviewPerSourceForMotif(const QVariant &motifId) const
{
    Q_UNUSED(motifId)
    return {};
}
