#pragma once

#include "resolverkit.h"

// The resolvers of the "Query" root that are not generic, one per field, named after it.
// queryhelper.cpp declares the fields in their builder order; each resolver lives with its
// family.
namespace tessaro::resolvers::query {

// entityqueries.cpp: the entity fields whose behaviour is their own; the others are generic
// (entitytable.h)
ResolvedValue sourceQueryById(const ResolverParams &params);
ResolvedValue chatMessageQueryList(const ResolverParams &params);

// codingqueries.cpp: codings and memos
ResolvedValue highlightQueryById(const ResolverParams &params);
ResolvedValue highlightQueryList(const ResolverParams &params);
ResolvedValue highlightQueryListWithOffset(const ResolverParams &params);
ResolvedValue highlightQueryListBySourceQuestionAndMotifs(const ResolverParams &params);
ResolvedValue highlightQueryListWithCriteria(const ResolverParams &params);
ResolvedValue highlightOverlapCount(const ResolverParams &params);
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
