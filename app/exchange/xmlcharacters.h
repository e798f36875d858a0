#pragma once

#include <QStringView>

// Whether the character at `i` may stand in an XML 1.0 document: no control character but tab,
// line feed and carriage return, neither of the two non-characters at the end of the first
// plane, and no half of a surrogate pair that lacks its other half.
inline bool allowedInXml(QStringView text, int i)
{
    const QChar c = text.at(i);
    const char16_t u = c.unicode();
    if (u < 0x20)
        return u == 0x9 || u == 0xA || u == 0xD;
    if (u == 0xFFFE || u == 0xFFFF)
        return false;
    if (c.isHighSurrogate())
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i > 0 && text.at(i - 1).isHighSurrogate();
    return true;
}
