#include "elfhash.h"

quint32 ELFHash(const QByteArray &data)
{
    quint32 h = 0;
    for (const char c : data) {
        // Each byte counts as a signed 8-bit value: bytes from 0x80 add a negative number.
        h = (h << 4) + static_cast<quint32>(static_cast<qint32>(static_cast<signed char>(c)));
        const quint32 g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h & 0x7FFFFFFFu;
}
