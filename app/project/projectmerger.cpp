#include "projectmerger.h"

ProjectMerger::ProjectMerger(QObject *parent)
    : QObject(parent)
{
}
