/*
 * Holds one set of compile-time flags per row type, which the static_asserts in dataaccess.h read.
 * The primary template switches everything off, and a specialisation switches on what its type
 * offers by redeclaring a flag, which hides the inherited one. To open an operation for a type,
 * set its flag here; nothing is looked up at run time.
 */
#pragma once

// Which entity operations of DataHelper exist for which row type. The member templates check
// their row type against this table at compile time, so no other combination can be built.

class ChatMessage;
// Declarations are enough, as the types serve only as template arguments; the table needs no
// entity header.
class Group;
class Highlight;
class Memo;
class Motif;
class MotifGroup;
class MotifShortcutKey;
class Preference;
class Question;
class QuestionAnswer;
class Source;
class SourceMetadata;
class SourceMetadataKey;
class SourceMetadataValue;
template<typename K>
class KeyVariantValueModel;

template<typename T>
struct DataOperations
{
    // A type without a specialisation keeps these values, so each template stops at its
    // static_assert.
    static constexpr bool save = false;
    static constexpr bool saveAsync = false;
    static constexpr bool removeAsync = false;
    static constexpr bool batch = false;
    static constexpr bool findAll = false;
    static constexpr bool findAllAsync = false;
    static constexpr bool findById = false;
    static constexpr bool queryList = false;
    static constexpr bool queryListAsync = false;
    static constexpr bool queryOne = false;
};

// The rows of one entity table that is written asynchronously and listed whole.
struct AsyncEntityOperations : DataOperations<void>
{
    // DataOperations<void> is not specialised and so stands for the all-false defaults.
    static constexpr bool saveAsync = true;
    static constexpr bool removeAsync = true;
    static constexpr bool findAll = true;
};

template<>
struct DataOperations<Source> : AsyncEntityOperations
{
};
template<>
struct DataOperations<Highlight> : AsyncEntityOperations
{
    // One flag covers both batchSaveAsync and batchRemoveAsync.
    static constexpr bool batch = true;
    static constexpr bool findById = true;
    static constexpr bool queryList = true;
    static constexpr bool queryListAsync = true;
};
// Takes over the flags of Highlight, so a change there applies to memos too. The specialisation
// for Highlight has to stand above this one.
template<>
struct DataOperations<Memo> : DataOperations<Highlight>
{
};
template<>
struct DataOperations<Motif> : DataOperations<void>
{
    // Based on the defaults rather than AsyncEntityOperations, so saveAsync stays off and a motif
    // is saved only by waiting.
    static constexpr bool save = true;
    static constexpr bool removeAsync = true;
    static constexpr bool findAll = true;
};
template<>
struct DataOperations<Question> : AsyncEntityOperations
{
    // Adds the waiting save to the inherited asynchronous one, so callers can choose.
    static constexpr bool save = true;
};
template<>
struct DataOperations<QuestionAnswer> : AsyncEntityOperations
{
    static constexpr bool findAllAsync = true;
    static constexpr bool queryList = true;
    static constexpr bool queryListAsync = true;
};
template<>
struct DataOperations<ChatMessage> : AsyncEntityOperations
{
};
template<>
struct DataOperations<Group> : AsyncEntityOperations
{
};
template<>
struct DataOperations<MotifGroup> : AsyncEntityOperations
{
};
template<>
struct DataOperations<SourceMetadataKey> : AsyncEntityOperations
{
    static constexpr bool queryOne = true;
};
template<>
struct DataOperations<SourceMetadata> : AsyncEntityOperations
{
};
template<>
struct DataOperations<SourceMetadataValue> : AsyncEntityOperations
{
    static constexpr bool queryList = true;
};
template<>
struct DataOperations<Preference> : DataOperations<void>
{
    // Preferences are read one at a time by key; listing and removing them stay off.
    static constexpr bool save = true;
    static constexpr bool findById = true;
};
template<>
struct DataOperations<MotifShortcutKey> : DataOperations<void>
{
    static constexpr bool save = true;
    static constexpr bool findAll = true;
};
// Only the int variant is listed; another key type falls back to the defaults and cannot be
// queried.
template<>
struct DataOperations<KeyVariantValueModel<int>> : DataOperations<void>
{
    static constexpr bool queryList = true;
};
