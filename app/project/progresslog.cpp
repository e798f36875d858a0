/*
 * Sends short texts to the device set last, or to standard output while none is set.
 */
#include "progresslog.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <cstdio>

namespace {

// Not owned here: the caller must set null before the device is destroyed.
QIODevice *s_device = nullptr;

void put(const QByteArray &bytes)
{
    if (s_device) {
        s_device->write(bytes);
        // QIODevice itself has no flush(), so only file devices get one.
        if (auto *file = qobject_cast<QFileDevice *>(s_device))
            file->flush();
        return;
    }
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

void ProgressLog::line(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.append('\n');
    put(bytes);
}

void ProgressLog::line(int number)
{
    line(QString::number(number));
}

void ProgressLog::text(const QString &text)
{
    put(text.toUtf8());
}

void ProgressLog::setDevice(QIODevice *device)
{
    s_device = device;
}
