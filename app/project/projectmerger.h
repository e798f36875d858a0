#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class Project;

// Merges whole projects into a new one. It starts empty: no master project, no probe project.
class ProjectMerger : public QObject
{
    Q_OBJECT

public:
    explicit ProjectMerger(QObject *parent = nullptr);
    ~ProjectMerger() override;

    // Checks a password against the project that info names. The project is fetched once into
    // the probe and reused while the same project is asked about again.
    Q_INVOKABLE bool tryProjectPassword(const QJsonObject &info, const QString &password);

private:
    Project *probeFor(const QJsonObject &info);

    Project *m_probe = nullptr;
};
