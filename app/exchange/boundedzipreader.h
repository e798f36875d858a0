#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

class QIODevice;

// Reads a zip archive through its central directory and inflates its entries without trusting
// what their headers declare. An entry yields at most the size that the directory declares for
// it, and at most the caller's limit: one declared larger than the limit is not inflated at all,
// and one whose data inflates to more or less than it declares, cannot be inflated or fails its
// checksum is damaged. Stored and deflated entries are read; encrypted entries and other methods
// count as damaged. Zip64 sizes and offsets are understood; names are read as UTF-8.
class BoundedZipReader
{
public:
    struct Entry
    {
        QString name;
        quint64 compressedSize = 0;
        // The uncompressed size that the central directory declares.
        quint64 size = 0;
        quint64 headerOffset = 0;
        quint32 crc = 0;
        quint16 method = 0;
        quint16 flags = 0;
        // The Unix type and permission bits of the external attributes.
        quint32 unixMode = 0;

        bool isDirectory() const { return name.endsWith(QLatin1Char('/')); }
        bool isSymbolicLink() const { return (unixMode & 0170000) == 0120000; }
        bool isEncrypted() const { return (flags & 1) != 0; }
    };

    enum class State { Read, NotAnArchive, TooManyEntries };
    enum class Status { Read, Missing, TooLarge, Damaged, WriteFailed };

    // Reads the central directory of the file; an archive of more than maxEntries entries is
    // not listed further.
    explicit BoundedZipReader(const QString &path, int maxEntries = 100000);

    State state() const { return m_state; }
    const QVector<Entry> &entries() const { return m_entries; }
    // The first file entry of that name; null when there is none.
    const Entry *find(const QString &name) const;

    // Inflates the entry into `data` (replaced), or appends it to `out`, producing at most
    // `limit` bytes. TooLarge when the entry declares more than `limit`; nothing is inflated then.
    Status read(const Entry &entry, qint64 limit, QByteArray *data);
    Status read(const Entry &entry, qint64 limit, QIODevice *out);

private:
    bool readDirectory(int maxEntries);
    template<typename Sink>
    Status inflate(const Entry &entry, qint64 limit, Sink sink);

    QFile m_file;
    State m_state = State::NotAnArchive;
    QVector<Entry> m_entries;
};
