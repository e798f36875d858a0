#pragma once

#include "resolverkit.h"

// The resolvers of the "Query" root, one per field, named after it. queryhelper.cpp declares the
// fields in their builder order; each resolver lives with its family.
namespace tessaro::resolvers::query {

// entityqueries.cpp: entity counters, look-ups and lists
ResolvedValue groupMaxId(const ResolverParams &params);
ResolvedValue groupQueryById(const ResolverParams &params);
ResolvedValue groupQueryList(const ResolverParams &params);
ResolvedValue groupMotifMaxId(const ResolverParams &params);
ResolvedValue groupMotifQueryById(const ResolverParams &params);
ResolvedValue groupMotifQueryList(const ResolverParams &params);
ResolvedValue preferenceQueryById(const ResolverParams &params);
ResolvedValue preferenceQueryList(const ResolverParams &params);
ResolvedValue questionAnswerMaxId(const ResolverParams &params);
ResolvedValue questionAnswerQueryById(const ResolverParams &params);
ResolvedValue questionAnswerQueryList(const ResolverParams &params);
ResolvedValue questionMaxId(const ResolverParams &params);
ResolvedValue questionQueryById(const ResolverParams &params);
ResolvedValue questionQueryList(const ResolverParams &params);
ResolvedValue motifMaxId(const ResolverParams &params);
ResolvedValue motifQueryById(const ResolverParams &params);
ResolvedValue motifQueryList(const ResolverParams &params);
ResolvedValue motifShortcutKeyQueryById(const ResolverParams &params);
ResolvedValue motifShortcutKeyQueryList(const ResolverParams &params);
ResolvedValue sourceMetadataKeyMaxId(const ResolverParams &params);
ResolvedValue sourceMetadataKeyQueryById(const ResolverParams &params);
ResolvedValue sourceMetadataKeyQueryList(const ResolverParams &params);
ResolvedValue sourceMetadataMaxId(const ResolverParams &params);
ResolvedValue sourceMetadataQueryById(const ResolverParams &params);
ResolvedValue sourceMetadataQueryList(const ResolverParams &params);
ResolvedValue sourceMetadataValueMaxId(const ResolverParams &params);
ResolvedValue sourceMetadataValueQueryById(const ResolverParams &params);
ResolvedValue sourceMetadataValueQueryList(const ResolverParams &params);
ResolvedValue sourceMaxId(const ResolverParams &params);
ResolvedValue sourceQueryById(const ResolverParams &params);
ResolvedValue sourceQueryList(const ResolverParams &params);
ResolvedValue chatMessageMaxId(const ResolverParams &params);
ResolvedValue chatMessageQueryById(const ResolverParams &params);
ResolvedValue chatMessageQueryList(const ResolverParams &params);

// codingqueries.cpp: codings and memos
ResolvedValue highlightMaxId(const ResolverParams &params);
ResolvedValue highlightQueryById(const ResolverParams &params);
ResolvedValue highlightQueryList(const ResolverParams &params);
ResolvedValue highlightQueryListWithOffset(const ResolverParams &params);
ResolvedValue highlightQueryListBySourceQuestionAndMotifs(const ResolverParams &params);
ResolvedValue highlightQueryListWithCriteria(const ResolverParams &params);
ResolvedValue highlightOverlapCount(const ResolverParams &params);
ResolvedValue memoMaxId(const ResolverParams &params);
ResolvedValue memoQueryById(const ResolverParams &params);
ResolvedValue memoQueryList(const ResolverParams &params);
ResolvedValue memoQueryListWithOffset(const ResolverParams &params);

// statisticsqueries.cpp: coding statistics
ResolvedValue maxHighlightsCount(const ResolverParams &params);
ResolvedValue highlightsOverviewPerSourceForMotif(const ResolverParams &params);
ResolvedValue highlightsCoverageByAuthor(const ResolverParams &params);
ResolvedValue highlightsCoverageByMotif(const ResolverParams &params);
ResolvedValue highlightsCoverageByMotifAndAuthor(const ResolverParams &params);
ResolvedValue quoteCountsInMotifsQueryList(const ResolverParams &params);

// motifqueries.cpp: motif hierarchy and overlaps
ResolvedValue motifHasChildren(const ResolverParams &params);
ResolvedValue motifOverlapCount(const ResolverParams &params);
ResolvedValue motifIdsForMotifsWithOverlap(const ResolverParams &params);
ResolvedValue motifQueryListWithHighlightsAndCriteria(const ResolverParams &params);

// reportqueries.cpp: sources, answers and metadata for reports
ResolvedValue questionAnswerWithQuestionQueryList(const ResolverParams &params);
ResolvedValue sourceMetadataListForReport(const ResolverParams &params);
ResolvedValue sourceMetadataOverviewForKeyId(const ResolverParams &params);
ResolvedValue sourceMetadataOverviewForKeyAndMotifsId(const ResolverParams &params);
ResolvedValue sourceCodedLengthById(const ResolverParams &params);

} // namespace tessaro::resolvers::query
