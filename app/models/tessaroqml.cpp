/*
 * Only hands the parent to QObject; the enums need no code.
 */
#include "tessaroqml.h"

TessaroQML::TessaroQML(QObject *parent)
    : QObject(parent)
{
}
