#pragma once

#include <QByteArray>
#include <QString>

// What the entity values need of the open project: its cipher, the texts of its questions and
// the titles of its sources. The project session implements it and installs itself when it is
// created; until then a context without a password, questions or sources answers.
class ProjectContext
{
public:
    virtual ~ProjectContext() = default;

    // With a password (or force) the Base64 ciphertext of the text; otherwise the text.
    virtual QString encrypt(const QString &text, bool force) const = 0;
    // With a password (or force) the plaintext of a Base64 ciphertext, a null text when it is
    // not a ciphertext of the project's key; otherwise the text.
    virtual QString decrypt(const QString &text, bool force) const = 0;
    // The same for a ciphertext in byte form; without a password the bytes read as UTF-8.
    virtual QString decrypt(const QByteArray &data, bool force) const = 0;
    // The text of the question with that id; empty when there is none.
    virtual QString questionText(int questionId) const = 0;
    // The title of the source with that id; empty when there is none.
    virtual QString sourceTitle(int sourceId) const = 0;

    // The installed context, or the empty one.
    static const ProjectContext *current();
    // Installs the context that current() answers; null restores the empty one.
    static void install(const ProjectContext *context);
};
