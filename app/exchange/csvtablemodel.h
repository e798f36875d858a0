#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// A table over a whole CSV file, parsed by libcsv as RFC 4180 has it (quoted fields may hold the
// separator, doubled quotes and line breaks; spaces belong to the field; empty lines are no
// records). With a header line, the first record gives the horizontal header texts and every
// further record is a row. Fields are read as UTF-8 (a leading byte-order mark is dropped); a
// row shorter than the widest record has empty cells at its end.
class CsvTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CsvTableModel(QObject *parent = nullptr);

    // Loads the file in place of what was loaded before (one model reset). A file that cannot be
    // read, or a separator outside ASCII, leaves the table empty and gives false.
    bool setSource(const QString &fileName, bool withHeader = false,
                   QChar separator = QLatin1Char(','));
    // Replaces the horizontal header texts.
    void setHeaderData(const QStringList &headers);
    // With true, a table with a header line has exactly the header's columns: a longer record is
    // cut to the header, a shorter one still padded. Takes effect with the next load or header.
    void setColumnsFromHeader(bool fromHeader) { m_columnsFromHeader = fromHeader; }
    using QAbstractTableModel::setHeaderData;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int widestRecord() const;

    QVector<QStringList> m_rows;
    QStringList m_header;
    int m_columnCount = 0;
    bool m_columnsFromHeader = false;
};
