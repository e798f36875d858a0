/*
 * Defines the rows and answers that are computed rather than stored. Most structs carry a static
 * field table which ties a JSON key and a result column to a member, and addRecordType turns that
 * table into an object type. The tables are built on the first call and then shared, which lets
 * resolvers hold references to their entries. The two structs without a table are read member by
 * member in the object types.
 */
#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro {

// Records that answer statistics and report queries; no table stores them. Each field is filled
// from the result column of the same name, matched exactly.

struct HighlightCoverage
{
    // The initialisers give the numbers a defined value until a row fills them.
    std::int64_t MotifID = 0;
    std::string Author;
    std::int64_t Len = 0;
    std::int64_t TotalLen = 0;
    std::int64_t Count = 0;

    static const std::vector<models::Field<HighlightCoverage>> &fields()
    {
        using models::FieldKind;
        // Kind and member have to match in each entry: the schema announces the type by the kind,
        // but the value is read by the member's C++ type. An Integer entry on a text member would
        // announce a number and answer a string.
        static const std::vector<models::Field<HighlightCoverage>> table = {
            {"motifId", "motifId", FieldKind::Integer, &HighlightCoverage::MotifID, false},
            {"author", "author", FieldKind::Text, &HighlightCoverage::Author, false},
            {"len", "len", FieldKind::Integer, &HighlightCoverage::Len, false},
            {"totalLen", "totalLen", FieldKind::Integer, &HighlightCoverage::TotalLen, false},
            {"count", "count", FieldKind::Integer, &HighlightCoverage::Count, false},
        };
        return table;
    }
};

struct HighlightOverview
{
    std::int64_t MotifHighlights = 0;
    std::int64_t SourceHighlights = 0;
    std::string SourceTitle;

    static const std::vector<models::Field<HighlightOverview>> &fields()
    {
        using models::FieldKind;
        // The order of the entries is also the order of the fields in the object type.
        static const std::vector<models::Field<HighlightOverview>> table = {
            {"motifHighlights", "motifHighlights", FieldKind::Integer,
             &HighlightOverview::MotifHighlights, false},
            {"sourceHighlights", "sourceHighlights", FieldKind::Integer,
             &HighlightOverview::SourceHighlights, false},
            {"sourceTitle", "sourceTitle", FieldKind::Text, &HighlightOverview::SourceTitle, false},
        };
        return table;
    }
};

struct KeyValue
{
    // These are plain int, so the table uses MachineInteger where the 64-bit members elsewhere use
    // Integer; the schema shows both as the same integer type.
    int Key = 0;
    int Value = 0;
    int Subvalue = 0;

    static const std::vector<models::Field<KeyValue>> &fields()
    {
        using models::FieldKind;
        static const std::vector<models::Field<KeyValue>> table = {
            {"key", "key", FieldKind::MachineInteger, &KeyValue::Key, false},
            {"value", "value", FieldKind::MachineInteger, &KeyValue::Value, false},
            {"subvalue", "subvalue", FieldKind::MachineInteger, &KeyValue::Subvalue, false},
        };
        return table;
    }
};

struct SourceCodedLength
{
    std::int64_t SourceID = 0;
    std::int64_t CodedLength = 0;

    static const std::vector<models::Field<SourceCodedLength>> &fields()
    {
        using models::FieldKind;
        // The two names of the first entry differ, id and sourceId, so they cannot be swapped; the
        // second entry uses one spelling for both.
        static const std::vector<models::Field<SourceCodedLength>> table = {
            {"id", "sourceId", FieldKind::Integer, &SourceCodedLength::SourceID, false},
            {"coded_length", "coded_length", FieldKind::Integer, &SourceCodedLength::CodedLength,
             false},
        };
        return table;
    }
};

// A source metadata link with its key and value texts and occurrence figures. Its two factors
// are real numbers, which the field tables do not carry: the object type reads them directly.
struct SourceMetadataExtended
{
    // Goes by two names, id and metadataId, one for the JSON key and one for the column.
    std::int64_t MetadataID = 0;
    std::string Author;
    std::int64_t KeyID = 0;
    std::int64_t SourceID = 0;
    std::int64_t ValueID = 0;
    models::Timestamp Timestamp;
    std::string Key;
    std::string Value;
    std::int64_t ValueOccurrences = 0;
    std::int64_t KeyOccurrences = 0;
    std::int64_t SourcesOccurrences = 0;
    // Code that walks fields() never reaches the two factors and leaves them at 0, so whoever
    // fills the record has to set them by name.
    double ValueFactor = 0;
    double KeyFactor = 0;
    std::int64_t SourcesCount = 0;

    static const std::vector<models::Field<SourceMetadataExtended>> &fields()
    {
        using models::FieldKind;
        using R = SourceMetadataExtended;
        // Holds twelve of the fourteen members. A new member is neither filled nor shown through
        // the table until it gets an entry here.
        static const std::vector<models::Field<R>> table = {
            {"id", "metadataId", FieldKind::Integer, &R::MetadataID, false},
            {"author", "author", FieldKind::Text, &R::Author, false},
            {"keyId", "keyId", FieldKind::Integer, &R::KeyID, false},
            {"sourceId", "sourceId", FieldKind::Integer, &R::SourceID, false},
            {"valueId", "valueId", FieldKind::Integer, &R::ValueID, false},
            {"timestamp", "timestamp", FieldKind::Time, &R::Timestamp, false},
            {"key", "key", FieldKind::Text, &R::Key, false},
            {"value", "value", FieldKind::Text, &R::Value, false},
            {"valueOccurrences", "valueOccurrences", FieldKind::Integer, &R::ValueOccurrences,
             false},
            {"keyOccurrences", "keyOccurrences", FieldKind::Integer, &R::KeyOccurrences, false},
            {"sourcesOccurrences", "sourcesOccurrences", FieldKind::Integer, &R::SourcesOccurrences,
             false},
            {"sourcesCount", "sourcesCount", FieldKind::Integer, &R::SourcesCount, false},
        };
        return table;
    }
};

// The answer of the batch mutations: the distinct source and question ids of the batch.
struct ToReload
{
    // A vector does not drop repeated ids, so that falls to the code that fills it. Either list
    // may be empty.
    std::vector<std::int64_t> SourceIDs;
    std::vector<std::int64_t> QuestionIDs;
};

// What "dbOpen" and "dbClose" answer: the connection's database handle as it stands.
struct DBWrapperState
{
    // Plain texts that the DBWrapper type reads one by one; a new member needs a resolver there as
    // well.
    std::string Name;
    std::string UUID;
    std::string Status;
    std::string Access;
};

} // namespace tessaro
