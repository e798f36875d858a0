#pragma once

#include "source.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantList>

class Project;

// Merges whole projects into a new one: a master project and the projects to merge are loaded
// as project documents, merged in memory into the master and written as a new project. It starts
// empty: no master project, no probe project, no projects to merge.
//
// A call made while another one waits for the service (waiting runs events) returns false at
// once and changes nothing.
class ProjectMerger : public QObject
{
    Q_OBJECT

public:
    explicit ProjectMerger(QObject *parent = nullptr);
    ~ProjectMerger() override;

    // Checks a password against the project that info names. The project is fetched once into
    // the probe and reused while the same project is asked about again.
    // False, with probeError() saying why, when the project could not be read at all.
    Q_INVOKABLE bool tryProjectPassword(const QJsonObject &info, const QString &password);
    // Why the last project asked about could not be read; empty when it was read.
    Q_INVOKABLE QString probeError() const;
    // Whether the project that info names may join the merger in its question mode: as the
    // master when master is set, else as a project to merge. A project without a question mode
    // (also one that could not be read) never may; a project to merge needs a master of its
    // mode; a new master may change the mode only while nothing has been added. Uses the probe.
    Q_INVOKABLE bool tryProjectSingleQuestion(const QJsonObject &info, bool master);
    // Whether the merge target that info names exists already: in the cloud a project of that
    // name at the project manager, locally a file at that path.
    Q_INVOKABLE bool exists(const QJsonObject &info);

    // Loads the project with the password and makes it the master; on failure the merger is
    // left without a master. setMaster and addProject take over the probe when the checks of
    // this very call's turn of the event loop fetched it for the same project; a probe fetched
    // earlier is not trusted and the project is fetched again.
    Q_INVOKABLE bool setMaster(const QJsonObject &project, const QString &password);
    // Loads the project with the password and appends it to the projects to merge.
    Q_INVOKABLE bool addProject(const QJsonObject &project, const QString &password);
    // Removes the first project to merge that the info names; false when none does.
    Q_INVOKABLE bool removeProject(const QJsonObject &project);
    // Merges the projects to merge into the master and writes the result as the new project
    // that info names, protected by the password when it is not empty. A success empties the
    // merger; after a failed write the projects are as loaded, so the merge can be tried again.
    Q_INVOKABLE bool merge(const QJsonObject &project, const QString &password);
    // The information of the last merge result; empty until a merge succeeds.
    Q_INVOKABLE QJsonObject resultProject() const;
    // Deletes the projects to merge and the master.
    Q_INVOKABLE void clearMerger();
    // Writes which of the projects to merge share source titles; an empty list.
    Q_INVOKABLE QVariantList compareAllSourceByName();

    // Which of two sources titled so is kept: the master (same or similar text, the master's no
    // shorter), the added project (similar, the added one longer) or null (different texts).
    Project *compareSources(Project *master, Project *added, const QString &title) const;
    // The title, or the title followed by " (n)" with the first n from 1 up, that no source of
    // the list carries.
    static QString getNewName(QList<Source> *sources, const QString &title, int counter);
    // The source titles that each pair of projects to merge both have.
    QMap<QPair<Project *, Project *>, QSet<QString>> sourceCollision() const;

    Project *masterProject() const { return m_master; }
    const QList<Project *> &addedProjects() const { return m_added; }

private:
    Project *probeFor(const QJsonObject &info);
    // The probe when it was fetched for info in the current turn of the event loop (it is then
    // no longer the probe), else a newly fetched project.
    Project *candidateFor(const QJsonObject &info);

    Project *m_probe = nullptr;
    // The probe was fetched in the current turn of the event loop; counted by m_probeFetches.
    bool m_probeFresh = false;
    quint64 m_probeFetches = 0;
    Project *m_master = nullptr;
    QList<Project *> m_added;
    QJsonObject m_resultInfo;
    // A call is waiting for the service.
    bool m_busy = false;
};
