#pragma once

#include "csvtablemodel.h"

#include <QMap>

// What the CSV import makes of a column of the file.
enum class CSVColumnType { Ignore = 0, Property = 1, Question = 2, Title = 3 };

// The table of a CSV file for the import of sources: one row per data row, one column per header
// text, and a column type for every column. The header texts set through setHeaderData() give
// the columns their first types: a text with a question mark is a Question, any other a Property.
class CSVImportModel : public CsvTableModel
{
    Q_OBJECT

public:
    // The roles of a column's header text and of its column type.
    enum Role { ColumnNameRole = Qt::UserRole + 1, ColumnTypeRole = Qt::UserRole + 2 };

    explicit CSVImportModel(QObject *parent = nullptr);

    // With ColumnTypeRole, the type of a horizontal section that has one; with ColumnNameRole,
    // the header text; otherwise as the table answers.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stores the type of a column (horizontal, ColumnTypeRole); refuses everything else.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    // Replaces the header texts and gives every column its first type.
    void setHeaderData(const QStringList &headers);

    // The text without its first and last character when it both starts and ends with a double
    // quote; otherwise as it is.
    static QString unquoted(const QString &text);

private:
    QMap<int, int> m_columnTypes;
};
