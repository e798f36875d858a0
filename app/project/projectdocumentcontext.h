#pragma once

class DataHelper;

// What a project document needs of the open project's session: the service client through which
// it fetches whole-project documents. The project session implements it and installs itself when
// it is created; until then a context without a client answers, and a fetch yields nothing.
class ProjectDocumentContext
{
public:
    virtual ~ProjectDocumentContext() = default;

    // The session's service client; null without one.
    virtual const DataHelper *serviceClient() const = 0;

    // The installed context, or the empty one.
    static const ProjectDocumentContext *current();
    // Installs the context that current() answers; null restores the empty one.
    static void install(const ProjectDocumentContext *context);
};
