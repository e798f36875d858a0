/*
 * Adds a type to each header column on top of the CSV table. Types live in a map from column
 * number to integer, apart from the texts that the base class holds. The list form of
 * setHeaderData() fills both; the other form changes one type and signals it. Loading a file does
 * not touch the map.
 */
#include "csvimportmodel.h"

#include <QDebug>

CSVImportModel::CSVImportModel(QObject *parent)
    : CsvTableModel(parent)
{
    // A row longer than the header has no column to go to.
    setColumnsFromHeader(true);
}

QVariant CSVImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == ColumnTypeRole && orientation == Qt::Horizontal) {
        const auto found = m_columnTypes.constFind(section);
        if (found != m_columnTypes.constEnd())
            return *found;
    }
    // The base class knows no such role, so it is asked for the display text instead.
    if (role == ColumnNameRole)
        return CsvTableModel::headerData(section, orientation, Qt::DisplayRole);
    return CsvTableModel::headerData(section, orientation, role);
}

bool CSVImportModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                   int role)
{
    if (orientation != Qt::Horizontal || role != ColumnTypeRole)
        return QAbstractItemModel::setHeaderData(section, orientation, value, role);
    m_columnTypes.insert(section, value.toInt());
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

void CSVImportModel::setHeaderData(const QStringList &headers)
{
    m_columnTypes.clear();
    for (int column = headers.size() - 1; column >= 0; --column) {
        const bool question = headers.at(column).contains(QLatin1Char('?'));
        m_columnTypes.insert(column, static_cast<int>(question ? CSVColumnType::Question
                                                               : CSVColumnType::Property));
    }
    // Comes after the types are filled in, because it signals the change and a view may read the
    // types at once.
    CsvTableModel::setHeaderData(headers);
    // The count only: a header can hold a million columns.
    qDebug() << "opts" << m_columnTypes.size() << "columns";
}

QString CSVImportModel::unquoted(const QString &text)
{
    // A single quote character both starts and ends the text and gives an empty string.
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}
