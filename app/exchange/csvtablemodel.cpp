/*
 * Parses a whole CSV file into lists of strings and serves them as a read-only table. setSource()
 * drops the old content, decodes the bytes and lets libcsv call onField() and onRecordEnd(), which
 * gather the rows in a Records object. The first record may then become the header. The column
 * count is stored, so widestRecord() has to run again whenever the rows or the header change.
 */
#include "csvtablemodel.h"

#include "filetextextractor.h"

#include <QFile>

#include <csv.h>

#include <algorithm>

namespace {

struct Records
{
    QVector<QStringList> records;
    QStringList current;
};

void onField(void *field, size_t length, void *data)
{
    auto *records = static_cast<Records *>(data);
    // A null field still takes its place, so that later fields stay in their columns.
    records->current.append(field ? QString::fromUtf8(static_cast<const char *>(field), int(length))
                                  : QString());
}

void onRecordEnd(int, void *data)
{
    auto *records = static_cast<Records *>(data);
    records->records.append(records->current);
    records->current.clear();
}

// RFC 4180: spaces around a field are part of it.
int isNoSpace(unsigned char)
{
    return 0;
}

} // namespace

CsvTableModel::CsvTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool CsvTableModel::setSource(const QString &fileName, bool withHeader, QChar separator)
{
    beginResetModel();
    m_rows.clear();
    m_header.clear();
    m_columnCount = 0;

    QFile file(fileName);
    // The parser compares single bytes of UTF-8, where a character from 0x80 up takes several, so
    // only an ASCII separator can match.
    const bool readable = separator.unicode() < 0x80 && file.open(QIODevice::ReadOnly);
    if (readable) {
        // Decoded as every imported text file is, without the characters that an answer does not
        // keep (a zero character would end it), then parsed as UTF-8.
        const QByteArray bytes
            = FileTextExtractor::withoutDroppedControls(FileTextExtractor::decodeBytes(
                                                            file.readAll()),
                                                        nullptr)
                  .toUtf8();
        Records records;
        csv_parser parser;
        csv_init(&parser, 0);
        csv_set_delim(&parser, static_cast<unsigned char>(separator.unicode()));
        csv_set_space_func(&parser, isNoSpace);
        csv_parse(&parser, bytes.constData(), size_t(bytes.size()), onField, onRecordEnd, &records);
        // Delivers a last record that has no line break at its end; it needs the parser's buffer
        // and so comes before csv_free().
        csv_fini(&parser, onField, onRecordEnd, &records);
        csv_free(&parser);
        m_rows = std::move(records.records);
        if (withHeader && !m_rows.isEmpty())
            m_header = m_rows.takeFirst();
        m_columnCount = widestRecord();
    }
    endResetModel();
    return readable;
}

void CsvTableModel::setHeaderData(const QStringList &headers)
{
    m_header = headers;
    const int widest = widestRecord();
    // A new width changes the shape of the table and needs a full reset; otherwise a header signal
    // is enough, which needs at least one column.
    if (widest != m_columnCount) {
        beginResetModel();
        m_columnCount = widest;
        endResetModel();
    } else if (m_columnCount > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
    }
}

int CsvTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int CsvTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant CsvTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // value() gives an empty string past the end of a short row, where at() would assert.
    return m_rows.at(index.row()).value(index.column());
}

QVariant CsvTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole)
        && section >= 0 && section < m_header.size())
        return m_header.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

int CsvTableModel::widestRecord() const
{
    // With a header of 3 texts and a row of 5 fields this gives 3 columns; without the flag it
    // gives 5.
    if (m_columnsFromHeader && !m_header.isEmpty())
        return m_header.size();
    int widest = m_header.size();
    for (const QStringList &row : m_rows)
        widest = std::max(widest, row.size());
    return widest;
}
