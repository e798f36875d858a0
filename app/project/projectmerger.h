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
    // False, with probeError() saying why, when the project could not be read at all.
    Q_INVOKABLE bool tryProjectPassword(const QJsonObject &info, const QString &password);
    // Why the last project asked about could not be read; empty when it was read.
    Q_INVOKABLE QString probeError() const;

private:
    Project *probeFor(const QJsonObject &info);

    Project *m_probe = nullptr;
};
