#pragma once

#include <QByteArray>

class ProjectForReport;

// The report's coded passages and memos in their arrangements, each the indented JSON text of one
// array built from the snapshot alone. Entries that cannot be read are left out with a warning.

// One object per question: "questionId", "question" and its "quotes".
QByteArray _getTextSortedByQuestionJSON(const ProjectForReport &project);
// One object per motif with quotes: "motifId" and its "quotes", grouped by source.
QByteArray _getTextSortedByCodeJSON(const ProjectForReport &project);
// One object per source: "sourceId" and its "quotes".
QByteArray _getTextSortedBySourceJSON(const ProjectForReport &project);
// One object per source: "sourceId" and the memo rows of all its memos.
QByteArray _getMemosSortedBySourceJSON(const ProjectForReport &project);
// One object per motif: its coverage and number of codings overall and per source.
QByteArray _getTextSortedByCodeSummaryJSON(const ProjectForReport &project);
