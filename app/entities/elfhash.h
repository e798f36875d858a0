#pragma once

#include <QByteArray>

// The ELF form of the PJW string hash: turns a byte string into a value of at most 28 bits.
// Used to derive the two halves of a project cipher key from a password digest.
quint32 ELFHash(const QByteArray &data);
