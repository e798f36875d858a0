#pragma once

#include "entitydescription.h"

#include "chatmessage.h"
#include "group.h"
#include "groupmotif.h"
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

// The entities whose root fields are generic (counter, look-up, list, create-or-update,
// remove), one description each. Codings and memos have resolvers of their own.
struct EntityTable
{
    EntityDescription<models::Group> group;
    EntityDescription<models::GroupMotif> groupMotif;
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
};

const EntityTable &entityTable();

} // namespace tessaro::resolvers
