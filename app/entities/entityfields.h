#pragma once

// The field enumerations of the entity types. Each starts at 257 with the id field and rises by
// one per field in table order; the same numbers are the roles of the entity's list model.

enum class MotifField : int {
    motifId = 257,
    parentMotifId,
    color,
    title,
    description,
    timestamp,
    author,
    x,
    y,
    visible,
};

enum class HighlightField : int {
    highlightId = 257,
    motifId,
    sourceId,
    questionId,
    color,
    start,
    length,
    end,
    author,
    timestamp,
    column,
    y1,
    y2,
    overlapping,
    isValid,
};

enum class MemoField : int {
    memoId = 257,
    sourceId,
    questionId,
    content,
    start,
    length,
    end,
    author,
    timestamp,
    y1,
    y2,
    isValid,
};

enum class SourceField : int {
    sourceId = 257,
    title,
    icon,
    author,
    timestamp,
};

enum class QuestionField : int {
    questionId = 257,
    question,
    questionOrder,
};

enum class QuestionAnswerField : int {
    answerId = 257,
    questionId,
    sourceId,
    author,
    answer,
    timestamp,
    isHtml,
};

enum class SourceMetadataField : int {
    metadataId = 257,
    sourceId,
    keyId,
    valueId,
    author,
    timestamp,
};

enum class SourceMetadataKeyField : int {
    keyId = 257,
    multipleChoice,
    sortValuesAlphabetically,
    key,
};

enum class SourceMetadataValueField : int {
    valueId = 257,
    keyId,
    value,
};

enum class GroupField : int {
    groupId = 257,
    title,
    visible,
};

enum class MotifGroupField : int {
    id = 257,
    groupId,
    motifId,
};

enum class PreferenceField : int {
    key = 257,
    value,
};

enum class ChatMessageField : int {
    chatMessageId = 257,
    message,
    author,
    timestamp,
    isValid,
};
