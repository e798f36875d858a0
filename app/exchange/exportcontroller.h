#pragma once

class QUrl;
class TPJFile;

// What the project exports need of the application's controller: the open project's session and
// the DOCX export of its sources, one file per source. The shell's controller implements it and
// installs itself when it is created; until then none is installed and an export fails.
class ExportController
{
public:
    virtual ~ExportController() = default;

    // The open project's session.
    virtual TPJFile *session() const = 0;
    // Writes one DOCX file per source of the session into the folder (made when missing), named
    // by the source's export GUID when useGuid is set, which it sets on the session's sources.
    virtual bool exportDocxWithSeparateSources(const QUrl &folder, bool open, bool useGuid,
                                               bool includeTitle)
        = 0;

    // The installed controller, or null.
    static ExportController *current();
    // Installs the controller that current() answers; null removes it.
    static void install(ExportController *controller);
};
