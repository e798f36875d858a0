/*
 * Gathers one description for each of the fourteen entities, so that code which builds a root can
 * treat them alike. The descriptions have different types, hence forEach takes a generic visitor,
 * which is instantiated per entity and has to compile for all of them. A new entity needs both a
 * member and a visit call, in the same place.
 */
#pragma once

#include "entitydescription.h"

#include "chatmessage.h"
#include "group.h"
#include "groupmotif.h"
#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "motifshortcutkey.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"

namespace tessaro::resolvers {

// The entities of both roots, one description each, in the order the roots list their fields.
struct EntityTable
{
    EntityDescription<models::Group> group;
    EntityDescription<models::GroupMotif> groupMotif;
    EntityDescription<models::Highlight> highlight;
    EntityDescription<models::Memo> memo;
    EntityDescription<models::Preference> preference;
    EntityDescription<models::QuestionAnswer> questionAnswer;
    EntityDescription<models::Question> question;
    EntityDescription<models::Motif> motif;
    EntityDescription<models::MotifShortcutKey> motifShortcutKey;
    EntityDescription<models::SourceMetadataKey> sourceMetadataKey;
    EntityDescription<models::SourceMetadata> sourceMetadata;
    EntityDescription<models::SourceMetadataValue> sourceMetadataValue;
    EntityDescription<models::Source> source;
    EntityDescription<models::ChatMessage> chatMessage;

    // Calls visit(description) for every entity, in the order above.
    template<class Visit>
    void forEach(Visit &&visit) const
    {
        visit(group);
        visit(groupMotif);
        visit(highlight);
        visit(memo);
        visit(preference);
        visit(questionAnswer);
        visit(question);
        visit(motif);
        visit(motifShortcutKey);
        visit(sourceMetadataKey);
        visit(sourceMetadata);
        visit(sourceMetadataValue);
        visit(source);
        visit(chatMessage);
    }
};

// The query root's resolvers keep references to descriptions in this table, so it has to stay
// alive, at the same address, as long as a schema built from it answers requests.
const EntityTable &entityTable();

} // namespace tessaro::resolvers
