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
    return probeFor(info)->testPassword(password);
}

Project *ProjectMerger::probeFor(const QJsonObject &info)
{
    if (m_probe && m_probe->projectInfo == info)
        return m_probe;
    delete m_probe;
    m_probe = new Project(info);
    return m_probe;
}
