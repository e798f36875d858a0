/*
 * Presents a CSV table with rows and columns swapped, so that a list can show one row per file
 * column and set its type. Reads and header changes pass to the owned source model with the
 * orientation turned; no cell is stored here. openFile() loads the source inside a model reset and
 * names blank headers, and canImport() judges the types chosen through setSectionType(). Source
 * header changes come back through onSourceHeaderDataChanged(), which m_loading silences during a
 * load.
 */
#include "transposedcsvimportmodel.h"

#include "csvimportmodel.h"
#include "tpjfile.h"

#include <QMessageBox>

namespace {

const QVariantList &dropDownEntries()
{
    // Built once, at the first call, so the names are in the language installed by then. The order
    // matters: columnTypeDropDownIndex() returns positions in this list and falls back to 0, the
    // Ignore entry.
    static const QVariantList entries = [] {
        const auto entry = [](const QString &name, CSVColumnType type) {
            return QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("value"), static_cast<int>(type)}};
        };
        return QVariantList{entry(QObject::tr("Ignore"), CSVColumnType::Ignore),
                            entry(QObject::tr("Question"), CSVColumnType::Question),
                            entry(QObject::tr("Property"), CSVColumnType::Property),
                            entry(QObject::tr("Title"), CSVColumnType::Title)};
    }();
    return entries;
}

} // namespace

TransposedCSVImportModel::TransposedCSVImportModel(QObject *parent)
    : QAbstractProxyModel(parent)
    , m_csvModel(new CSVImportModel(this))
{
    setSourceModel(m_csvModel);
    connect(m_csvModel, &QAbstractItemModel::headerDataChanged, this,
            &TransposedCSVImportModel::onSourceHeaderDataChanged);
}

TransposedCSVImportModel::~TransposedCSVImportModel()
{
    // Deleting a child object takes it off its parent's list, so the QObject destructor does not
    // free it a second time.
    delete m_csvModel;
}

QModelIndex TransposedCSVImportModel::index(int row, int column, const QModelIndex &parent) const
{
    // Column 0 of a row stays addressable while the file has no data rows, so that a list view
    // still reads the row's roles.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0
        || column >= qMax(1, columnCount()))
        return QModelIndex();
    // With three file columns and no data rows, rowCount() is 3 and columnCount() is 0, yet
    // index(2, 0) is valid and index(2, 1) is not.
    return createIndex(row, column);
}

QModelIndex TransposedCSVImportModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int TransposedCSVImportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_csvModel->columnCount();
}

int TransposedCSVImportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_csvModel->rowCount();
}

QVariant TransposedCSVImportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // These two roles belong to the file column, not to a cell, so every cell of the row gives the
    // same answer, even the one addressed when there are no data rows.
    if (role == CSVImportModel::ColumnNameRole || role == CSVImportModel::ColumnTypeRole)
        return headerData(index.row(), Qt::Vertical, role);
    return m_csvModel->data(mapToSource(index), role);
}

QVariant TransposedCSVImportModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const
{
    return m_csvModel->headerData(section,
                                  orientation == Qt::Vertical ? Qt::Horizontal : Qt::Vertical,
                                  role);
}

bool TransposedCSVImportModel::setHeaderData(int section, Qt::Orientation orientation,
                                             const QVariant &value, int role)
{
    return m_csvModel->setHeaderData(section,
                                     orientation == Qt::Vertical ? Qt::Horizontal : Qt::Vertical,
                                     value, role);
}

QHash<int, QByteArray> TransposedCSVImportModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(CSVImportModel::ColumnNameRole, QByteArrayLiteral("columnName"));
    names.insert(CSVImportModel::ColumnTypeRole, QByteArrayLiteral("columnType"));
    return names;
}

QModelIndex TransposedCSVImportModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return QModelIndex();
    // Row and column trade places: proxy row 2, column 5 is data row 5, file column 2.
    return m_csvModel->index(proxyIndex.column(), proxyIndex.row());
}

QModelIndex TransposedCSVImportModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    return index(sourceIndex.column(), sourceIndex.row());
}

void TransposedCSVImportModel::setSectionType(int section, int type)
{
    // Nothing is emitted here or in setHeaderData(); views learn of a change by way of the
    // source's headerDataChanged.
    setHeaderData(section, Qt::Vertical, type, CSVImportModel::ColumnTypeRole);
}

int TransposedCSVImportModel::sourcesCount() const
{
    return columnCount();
}

bool TransposedCSVImportModel::openFile(const QUrl &file)
{
    // toLocalFile() gives an empty string for a URL without the file scheme, so such a URL is
    // passed on as its text.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    // The reset spans both the load and the renaming, so views are not told of the new columns
    // while their headers may still be blank.
    beginResetModel();
    m_loading = true;
    m_csvModel->setSource(path, true, QLatin1Char(','));
    // A column without a header text is named by its position, so that it can be told apart
    // and its values are not lost.
    QStringList headers;
    for (int column = 0; column < m_csvModel->columnCount(); ++column) {
        const QString header = CSVImportModel::unquoted(
            m_csvModel->headerData(column, Qt::Horizontal).toString());
        // An empty third header, at column 2, becomes "Column 3".
        headers.append(header.isEmpty() ? tr("Column %1").arg(column + 1) : header);
    }
    m_csvModel->setHeaderData(headers);
    m_loading = false;
    endResetModel();
    // Emitted after the reset has ended, so a receiver reads the new count from a finished model;
    // a file without data rows emits it too.
    emit sourcesCountChanged();
    return m_csvModel->rowCount() > 0;
}

QVariantList TransposedCSVImportModel::columnTypeDropDownModel() const
{
    return dropDownEntries();
}

int TransposedCSVImportModel::columnTypeDropDownIndex(int value) const
{
    const QVariantList &entries = dropDownEntries();
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).toMap().value(QStringLiteral("value")).toInt() == value)
            return i;
    }
    return 0;
}

bool TransposedCSVImportModel::canImport(bool showErrorDialog)
{
    QStringList questions = getQuestions();
    // Headers A, B, A leave A, B and set repeated to 1. The mode check below counts distinct
    // texts, so A, A in single question mode is reported as identical questions, not as too many.
    const int repeated = questions.removeDuplicates();
    QString problem;
    if (questions.isEmpty())
        problem = tr("Please select at least one question.");
    else if (questions.size() > 1 && TPJFile::instance()->singleQuestionMode())
        problem = tr("Only one question may be selected in free flow text mode.");
    else if (repeated > 0)
        problem = tr("One or more identical questions appear multiple times.");
    else if (m_csvModel->rowCount() == 0)
        problem = tr("The selected file has no entries to import.");
    // The chain above stops at its first match, so one problem is reported at a time.
    if (problem.isEmpty())
        return true;
    showErrorDialogIfNeeded(showErrorDialog, problem);
    return false;
}

QStringList TransposedCSVImportModel::getQuestions() const
{
    return headersOfType(static_cast<int>(CSVColumnType::Question));
}

QStringList TransposedCSVImportModel::getPropertyKeys() const
{
    return headersOfType(static_cast<int>(CSVColumnType::Property));
}

void TransposedCSVImportModel::showErrorDialogIfNeeded(bool show, const QString &problem) const
{
    if (!show)
        return;
    // exec() runs a nested event loop until the box is closed, so canImport() does not return
    // before then and other events may be handled meanwhile.
    QMessageBox box(QMessageBox::Critical, tr("Error"),
                    tr("Cannot start import. Please fix the following problem:\n\n%1").arg(problem),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("csvImportError"));
    box.exec();
}

QStringList TransposedCSVImportModel::headersOfType(int type) const
{
    QStringList texts;
    for (int column = 0; column < m_csvModel->columnCount(); ++column) {
        const QVariant columnType = m_csvModel->headerData(column, Qt::Horizontal,
                                                           CSVImportModel::ColumnTypeRole);
        // An invalid variant converts to 0, so without isValid() a column that has no type could
        // match a type numbered 0.
        if (columnType.isValid() && columnType.toInt() == type)
            texts.append(
                m_csvModel->headerData(column, Qt::Horizontal, CSVImportModel::ColumnNameRole)
                    .toString());
    }
    return texts;
}

void TransposedCSVImportModel::onSourceHeaderDataChanged(Qt::Orientation orientation, int first,
                                                         int last)
{
    // A load resets the whole list instead.
    if (orientation != Qt::Horizontal || m_loading)
        return;
    // A source change of columns 1 to 2 with five data rows becomes header rows 1 to 2 and cells
    // (1, 0) to (2, 4).
    emit headerDataChanged(Qt::Vertical, first, last);
    // The rows' roles follow their header; without data rows there is no cell to name.
    if (columnCount() > 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1),
                         {CSVImportModel::ColumnNameRole, CSVImportModel::ColumnTypeRole});
}
