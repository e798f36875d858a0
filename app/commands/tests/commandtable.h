#pragma once

// The columns of the command tests' tables: the maker of a case's command and the check of what
// it stored, with the count check that many of those checks build on.

#include "filemanipulationcommand.h"
#include "tpjfile.h"

#include <QMetaType>
#include <QString>

#include <functional>

// Stores what the case needs and builds its command.
using CommandMaker = std::function<FileManipulationCommand *(TPJFile *)>;
// Checks the stored state after the command ran; what is wrong, or empty.
using DoneCheck = std::function<QString()>;

Q_DECLARE_METATYPE(CommandMaker)
Q_DECLARE_METATYPE(DoneCheck)

// Empty when the count is the expected one; otherwise "<what>: <actual>, expected <expected>".
inline QString expectCount(const QString &what, int actual, int expected)
{
    return actual == expected
               ? QString()
               : QStringLiteral("%1: %2, expected %3").arg(what).arg(actual).arg(expected);
}
