#pragma once

#include "filemanipulationcommand.h"

// The update of one stored entity to a changed copy. A subclass finds the stored entity and writes
// a value through the session, and calls init() at the end of its own constructor, so that its
// own findOldModel() is the one used. The command is discarded when the stored entity is missing
// or when the copy changes none of the fields that are sent. Children are never run.
template<typename T>
class IModelUpdateFileManipulationCommand : public FileManipulationCommand
{
public:
    IModelUpdateFileManipulationCommand(const T &newModel, TPJFile *file,
                                        QUndoCommand *parent = nullptr)
        : FileManipulationCommand(file, parent)
        , m_newModel(newModel)
    {
    }

    void undo() override { saveModel(m_oldModel); }
    void redo() override { saveModel(m_newModel); }

    const T &newModel() const { return m_newModel; }
    const T &oldModel() const { return m_oldModel; }

protected:
    // The stored entity with the same id as model, or an invalid value.
    virtual T findOldModel(const T &model) const = 0;
    // Writes the value through the session.
    virtual void saveModel(const T &model) = 0;

    virtual void init()
    {
        m_oldModel = findOldModel(m_newModel);
        if (!m_oldModel.isValid() || m_oldModel.hasSameValues(m_newModel))
            invalidate();
    }

private:
    T m_newModel;
    T m_oldModel = T();
};
