/*
 * Reads the entries of a zip archive within the caller's limits on their number and unpacked size.
 * The constructor opens the file and collects the central directory into m_entries; unless that
 * succeeds, m_state never becomes Read and reading an entry gives Missing. Both read() overloads
 * wrap their target in a small function and pass it to inflate(), which finds the data, copies or
 * unpacks it in chunks and compares size and checksum at the end. A failed read can therefore
 * leave partial output behind. All steps move the position of the shared m_file, so two reads must
 * not run at once.
 */
#include "boundedzipreader.h"

#include <QIODevice>

#include <zlib.h>

#include <vector>

namespace {

// Record signatures as little-endian numbers: the bytes 'P', 'K', 1, 2 read as 0x02014b50.
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 locatorSignature = 0x07064b50;
constexpr quint32 end64Signature = 0x06064b50;
constexpr qint64 chunkSize = 1 << 16;

// Goes from the last byte to the first, so 50 4B 05 06 gives 0x06054b50. The quint8 cast keeps
// bytes above 0x7F from being sign-extended. The caller has to make sure that at + size lies
// within bytes.
quint64 little(const QByteArray &bytes, qint64 at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(int(at) + i));
    return value;
}

// The zip64 values of a central directory record: each field that reads all ones takes the next
// 8 bytes of the extra field 0x0001, in the order size, compressed size, offset.
bool readZip64(const QByteArray &extra, BoundedZipReader::Entry &entry)
{
    // Noted up front because take() overwrites the fields these tests look at.
    const bool size = entry.size == 0xFFFFFFFF;
    const bool compressed = entry.compressedSize == 0xFFFFFFFF;
    const bool offset = entry.headerOffset == 0xFFFFFFFF;
    if (!size && !compressed && !offset)
        return true;
    // The extra field is a chain of blocks, each with a 2-byte id, a 2-byte length and that many
    // bytes of data.
    for (int at = 0; at + 4 <= extra.size();) {
        const int id = int(little(extra, at, 2));
        const int length = int(little(extra, at + 2, 2));
        if (at + 4 + length > extra.size())
            return false;
        if (id == 0x0001) {
            int field = at + 4;
            const auto take = [&](quint64 &value) {
                if (field + 8 > at + 4 + length)
                    return false;
                value = little(extra, field, 8);
                field += 8;
                return true;
            };
            // Only the fields that need it use up 8 bytes. If size and offset read all ones but
            // the compressed size doesn't, the size comes from bytes 0 to 7 of the block and the
            // offset from bytes 8 to 15.
            return (!size || take(entry.size)) && (!compressed || take(entry.compressedSize))
                   && (!offset || take(entry.headerOffset));
        }
        at += 4 + length;
    }
    // A field asked for its zip64 value but there is no such block, so the record can't be used.
    return false;
}

} // namespace

BoundedZipReader::BoundedZipReader(const QString &path, int maxEntries)
    : m_file(path)
{
    // A directory that fails halfway has already added entries; they are dropped, while m_state
    // keeps the reason if one was set.
    if (m_file.open(QIODevice::ReadOnly) && !readDirectory(maxEntries))
        m_entries.clear();
}

bool BoundedZipReader::readDirectory(int maxEntries)
{
    const qint64 fileSize = m_file.size();
    // The end record has 22 bytes and a comment of at most 65535 after it, and the zip64 locator
    // takes 20 bytes before it. The last 65577 bytes are thus enough to find them.
    const qint64 tailSize = qMin<qint64>(fileSize, 0xFFFF + 22 + 20);
    if (tailSize < 22 || !m_file.seek(fileSize - tailSize))
        return false;
    const QByteArray tail = m_file.read(tailSize);
    const int end = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > tail.size() || little(tail, end, 4) != endSignature)
        return false;
    quint64 count = little(tail, end + 10, 2);
    quint64 directorySize = little(tail, end + 12, 4);
    quint64 directoryOffset = little(tail, end + 16, 4);
    // One field of all ones is enough to take all three values from the zip64 record.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        // The zip64 end record, named by its locator just before the end record.
        if (end < 20 || little(tail, end - 20, 4) != locatorSignature)
            return false;
        const quint64 recordAt = little(tail, end - 20 + 8, 8);
        if (recordAt > quint64(fileSize) || !m_file.seek(qint64(recordAt)))
            return false;
        const QByteArray record = m_file.read(56);
        if (record.size() < 56 || little(record, 0, 4) != end64Signature)
            return false;
        count = little(record, 32, 8);
        directorySize = little(record, 40, 8);
        directoryOffset = little(record, 48, 8);
    }
    // The size is tested first so that the subtraction can't wrap below zero. In a file of 100
    // bytes, a directory of 40 may start at 60 at the latest.
    if (directorySize > quint64(fileSize) || directoryOffset > quint64(fileSize) - directorySize
        || !m_file.seek(qint64(directoryOffset)))
        return false;
    // A count over the limit is refused before the directory is loaded into memory.
    if (count > quint64(maxEntries)) {
        m_state = State::TooManyEntries;
        return false;
    }
    const QByteArray directory = m_file.read(qint64(directorySize));
    if (directory.size() != qint64(directorySize))
        return false;
    qint64 at = 0;
    while (at + 46 <= directory.size() && little(directory, at, 4) == centralSignature) {
        // The loop follows the records and not the declared count, so the limit has to be checked
        // again: an archive that declares 1 entry but lists more still stops at maxEntries.
        if (m_entries.size() >= maxEntries) {
            m_state = State::TooManyEntries;
            return false;
        }
        const int nameLength = int(little(directory, at + 28, 2));
        const int extraLength = int(little(directory, at + 30, 2));
        const int commentLength = int(little(directory, at + 32, 2));
        // The comment is left out of this check because it is never read; one that runs past the
        // end just finishes the loop.
        if (at + 46 + nameLength + extraLength > directory.size())
            return false;
        Entry entry;
        entry.flags = quint16(little(directory, at + 8, 2));
        entry.method = quint16(little(directory, at + 10, 2));
        entry.crc = quint32(little(directory, at + 16, 4));
        entry.compressedSize = little(directory, at + 20, 4);
        entry.size = little(directory, at + 24, 4);
        // The upper half of the external attributes carries the Unix file mode.
        entry.unixMode = quint32(little(directory, at + 38, 4) >> 16);
        entry.headerOffset = little(directory, at + 42, 4);
        entry.name = QString::fromUtf8(directory.constData() + at + 46, nameLength);
        if (!readZip64(directory.mid(int(at + 46 + nameLength), extraLength), entry))
            return false;
        m_entries.append(entry);
        at += 46 + nameLength + extraLength + commentLength;
    }
    m_state = State::Read;
    return true;
}

// Returns a pointer into m_entries. Names must match exactly, and of several files with the same
// name the first one listed is found.
const BoundedZipReader::Entry *BoundedZipReader::find(const QString &name) const
{
    for (const Entry &entry : m_entries) {
        if (!entry.isDirectory() && entry.name == name)
            return &entry;
    }
    return nullptr;
}

BoundedZipReader::Status BoundedZipReader::read(const Entry &entry, qint64 limit, QByteArray *data)
{
    data->clear();
    // Memory is reserved only for a declared size within the limit, so a huge number in the
    // directory can't cause a huge allocation.
    if (m_state == State::Read && entry.size <= quint64(qMax<qint64>(limit, 0)))
        data->reserve(int(qMin<quint64>(entry.size, quint64(INT_MAX - 1))));
    return inflate(entry, limit, [data](const char *bytes, qint64 size) {
        // Keeps the array below INT_MAX bytes; a refusal here comes back to the caller as
        // WriteFailed.
        if (qint64(data->size()) + size >= INT_MAX)
            return false;
        data->append(bytes, int(size));
        return true;
    });
}

BoundedZipReader::Status BoundedZipReader::read(const Entry &entry, qint64 limit, QIODevice *out)
{
    return inflate(entry, limit, [out](const char *bytes, qint64 size) {
        // A device that takes only part of a chunk counts as failed; the rest is not tried again.
        return out->write(bytes, size) == size;
    });
}

template<typename Sink>
BoundedZipReader::Status BoundedZipReader::inflate(const Entry &entry, qint64 limit, Sink sink)
{
    if (m_state != State::Read)
        return Status::Missing;
    // A negative limit acts as 0, which lets only empty entries through.
    if (entry.size > quint64(qMax<qint64>(limit, 0)))
        return Status::TooLarge;
    // Method 0 is stored data and 8 is deflate; nothing else can be unpacked here.
    if (entry.isEncrypted() || (entry.method != 0 && entry.method != 8))
        return Status::Damaged;

    // The local header gives the length of its own name and extra field.
    const qint64 fileSize = m_file.size();
    if (entry.headerOffset > quint64(fileSize) || !m_file.seek(qint64(entry.headerOffset)))
        return Status::Damaged;
    const QByteArray header = m_file.read(30);
    if (header.size() < 30 || little(header, 0, 4) != localSignature)
        return Status::Damaged;
    // The data follows the 30 fixed bytes, the name and the extra field. With the header at 100, a
    // name of 5 bytes and no extra field, it begins at 135.
    const quint64 dataAt = entry.headerOffset + 30 + little(header, 26, 2) + little(header, 28, 2);
    if (dataAt > quint64(fileSize) || entry.compressedSize > quint64(fileSize) - dataAt
        || !m_file.seek(qint64(dataAt)))
        return Status::Damaged;

    quint64 remaining = entry.compressedSize;
    quint64 produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    std::vector<char> input(chunkSize);
    // The total is checked before the chunk is passed on, so the sink never gets more than the
    // declared size, which is itself within the limit, however far the data expands.
    const auto deliver = [&](const char *bytes, qint64 size) {
        produced += quint64(size);
        if (produced > entry.size)
            return Status::Damaged;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes), uInt(size));
        return sink(bytes, size) ? Status::Read : Status::WriteFailed;
    };

    if (entry.method == 0) {
        // Stored data is copied as it is, so both sizes must agree.
        if (entry.compressedSize != entry.size)
            return Status::Damaged;
        while (remaining > 0) {
            const qint64 got = m_file.read(input.data(),
                                           qint64(qMin<quint64>(remaining, chunkSize)));
            if (got <= 0)
                return Status::Damaged;
            remaining -= quint64(got);
            const Status status = deliver(input.data(), got);
            if (status != Status::Read)
                return status;
        }
    } else {
        z_stream stream{};
        // Negative window bits select raw deflate data, since zip entries carry no zlib header or
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return Status::Damaged;
        std::vector<char> output(chunkSize);
        Status status = Status::Read;
        int result = Z_OK;
        // A call that fills the output may hold more of it back: it is called again before
        // more input is read.
        bool needInput = true;
        while (status == Status::Read && result != Z_STREAM_END) {
            if (stream.avail_in == 0 && needInput) {
                if (remaining == 0) {
                    status = Status::Damaged; // the data ends before the stream does
                    break;
                }
                const qint64 got = m_file.read(input.data(),
                                               qint64(qMin<quint64>(remaining, chunkSize)));
                if (got <= 0) {
                    status = Status::Damaged;
                    break;
                }
                remaining -= quint64(got);
                stream.next_in = reinterpret_cast<Bytef *>(input.data());
                stream.avail_in = uInt(got);
            }
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            // The leading :: is needed because the member function inflate() hides the one from
            // zlib.
            result = ::inflate(&stream, Z_NO_FLUSH);
            // No progress was possible, which is no damage: it happens when the last call filled
            // the output exactly and nothing was held back. The next round reads more input.
            if (result == Z_BUF_ERROR) {
                needInput = true;
                continue;
            }
            if (result != Z_OK && result != Z_STREAM_END) {
                status = Status::Damaged;
                break;
            }
            const qint64 size = qint64(output.size()) - stream.avail_out;
            if (size > 0)
                status = deliver(output.data(), size);
            needInput = stream.avail_out != 0;
        }
        // The loop leaves with break and not return, so the zlib state is released on every path.
        inflateEnd(&stream);
        if (status != Status::Read)
            return status;
    }
    // Catches data that ends short of the declared size as well as wrong contents. By now the sink
    // has received all of it, so the caller must discard the output on Damaged.
    if (produced != entry.size || crc != entry.crc)
        return Status::Damaged;
    return Status::Read;
}
