#pragma once

// Zip archives written byte by byte, so that a test can make an entry declare a size other than
// the one its data inflates to, and deflate streams that inflate to gigabytes from a few
// megabytes without the test ever holding or compressing the gigabytes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <zlib.h>

namespace rawzip {

struct Entry
{
    QString name;
    // The data as stored: raw deflate for method 8.
    QByteArray data;
    quint64 size = 0; // the uncompressed size written into both headers
    quint32 crc = 0;
    quint16 method = 8;
};

inline void put(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A raw deflate stream of `bytes`, as zlib writes it at its best compression.
inline QByteArray deflated(const QByteArray &bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// An entry whose data is `bytes`, declaring `declared` bytes (their true size when negative).
inline Entry deflatedEntry(const QString &name, const QByteArray &bytes, qint64 declared = -1)
{
    Entry entry;
    entry.name = name;
    entry.data = deflated(bytes);
    entry.size = declared < 0 ? quint64(bytes.size()) : quint64(declared);
    entry.crc = quint32(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    return entry;
}

// An entry that inflates to `times` copies of `block`: the block compressed once up to a full
// flush (which makes it independent of what precedes it), repeated, then an empty final block.
// It declares `declared` bytes (the true total when negative).
inline Entry repeatedEntry(const QString &name, const QByteArray &block, int times,
                           qint64 declared = -1)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray chunk(int(deflateBound(&stream, uLong(block.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
    stream.avail_in = uInt(block.size());
    stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
    stream.avail_out = uInt(chunk.size());
    deflate(&stream, Z_FULL_FLUSH);
    chunk.truncate(int(stream.total_out));
    deflateEnd(&stream);

    Entry entry;
    entry.name = name;
    entry.data.reserve(chunk.size() * times + 2);
    for (int i = 0; i < times; ++i)
        entry.data += chunk;
    entry.data += QByteArray("\x03\x00", 2);
    const quint64 total = quint64(block.size()) * quint64(times);
    entry.size = declared < 0 ? total : quint64(declared);
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef *>(block.constData()),
                                 uInt(block.size()));
    uLong crc = crc32(0, nullptr, 0);
    for (int i = 0; i < times; ++i)
        crc = crc32_combine(crc, blockCrc, z_off_t(block.size()));
    entry.crc = quint32(crc);
    return entry;
}

// The archive: local headers with data, the central directory and its end record (zip64 records
// where a size does not fit 32 bits).
inline QByteArray archive(const QVector<Entry> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const bool large = entry.size >= 0xFFFFFFFF;
        QByteArray extra;
        if (large) {
            put(extra, 0x0001, 2);
            put(extra, 16, 2);
            put(extra, entry.size, 8);
            put(extra, quint64(entry.data.size()), 8);
        }
        const quint64 offset = quint64(out.size());
        put(out, 0x04034b50, 4);
        put(out, large ? 45 : 20, 2);
        put(out, 0x0800, 2); // UTF-8 names
        put(out, entry.method, 2);
        put(out, 0, 4); // time and date
        put(out, entry.crc, 4);
        put(out, large ? 0xFFFFFFFF : quint64(entry.data.size()), 4);
        put(out, large ? 0xFFFFFFFF : entry.size, 4);
        put(out, quint64(name.size()), 2);
        put(out, quint64(extra.size()), 2);
        out += name + extra + entry.data;

        put(directory, 0x02014b50, 4);
        put(directory, (3 << 8) | 45, 2);
        put(directory, large ? 45 : 20, 2);
        put(directory, 0x0800, 2);
        put(directory, entry.method, 2);
        put(directory, 0, 4);
        put(directory, entry.crc, 4);
        put(directory, large ? 0xFFFFFFFF : quint64(entry.data.size()), 4);
        put(directory, large ? 0xFFFFFFFF : entry.size, 4);
        put(directory, quint64(name.size()), 2);
        put(directory, quint64(extra.size()), 2);
        put(directory, 0, 2); // comment
        put(directory, 0, 2); // disk
        put(directory, 0, 2); // internal attributes
        put(directory, quint64(0100644) << 16, 4);
        put(directory, offset, 4);
        directory += name + extra;
    }
    const quint64 directoryAt = quint64(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    put(out, quint64(entries.size()), 2);
    put(out, quint64(entries.size()), 2);
    put(out, quint64(directory.size()), 4);
    put(out, directoryAt, 4);
    put(out, 0, 2);
    return out;
}

// A DOCX package: content types that declare "word/document.xml" as the main part, and that
// part as given.
inline QByteArray docxPackage(Entry mainPart)
{
    mainPart.name = QStringLiteral("word/document.xml");
    return archive({deflatedEntry(QStringLiteral("[Content_Types].xml"),
                                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas."
                                  "openxmlformats.org/package/2006/content-types\"><Override "
                                  "PartName=\"/word/document.xml\" ContentType=\"application/"
                                  "vnd.openxmlformats-officedocument.wordprocessingml.document."
                                  "main+xml\"/></Types>"),
                    mainPart});
}

inline bool write(const QString &path, const QVector<Entry> &entries)
{
    QFile file(path);
    const QByteArray bytes = archive(entries);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace rawzip
