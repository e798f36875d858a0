#pragma once

#include <QObject>

// Merges whole projects into a new one. It starts empty: no master project, no probe project.
class ProjectMerger : public QObject
{
    Q_OBJECT

public:
    explicit ProjectMerger(QObject *parent = nullptr);
};
