#include "projectmerger.h"

#include "project.h"

ProjectMerger::ProjectMerger(QObject *parent)
    : QObject(parent)
{
}

ProjectMerger::~ProjectMerger()
{
    delete m_probe;
}

bool ProjectMerger::tryProjectPassword(const QJsonObject &info, const QString &password)
{
    Project *probe = probeFor(info);
    return probe->fetchError.isEmpty() && probe->testPassword(password);
}

QString ProjectMerger::probeError() const
{
    return m_probe ? m_probe->fetchError : QString();
}

Project *ProjectMerger::probeFor(const QJsonObject &info)
{
    // A project that could not be read is asked for again.
    if (m_probe && m_probe->projectInfo == info && m_probe->fetchError.isEmpty())
        return m_probe;
    delete m_probe;
    m_probe = new Project(info);
    return m_probe;
}
