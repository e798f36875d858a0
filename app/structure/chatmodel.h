#pragma once

#include "chatmessage.h"
#include "entityfields.h"
#include "imodellist.h"

// The chat messages of the open project, in the service's order with later ones appended.
// Loaded when a project opens, emptied when it closes.
class ChatModel : public IModelList<ChatMessage, int, ChatMessageField>
{
    Q_OBJECT

public:
    explicit ChatModel(DataHelper &dataHelper, QObject *parent = nullptr);

    void onFileOpened() override;
    void onFileClosed() override;
};
