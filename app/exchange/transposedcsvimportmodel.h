#pragma once

#include <QAbstractProxyModel>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

class CSVImportModel;

// The CSV file of an import turned on its side for the import dialog: one row per column of the
// file, one column per data row. Each row carries its column's header text (columnName) and
// column type (columnType), which the dialog changes through setSectionType().
class TransposedCSVImportModel : public QAbstractProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int sourcesCount READ sourcesCount NOTIFY sourcesCountChanged)

public:
    explicit TransposedCSVImportModel(QObject *parent = nullptr);
    ~TransposedCSVImportModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    // Gives the file's column number section the column type.
    Q_INVOKABLE virtual void setSectionType(int section, int type);

    // The number of data rows of the loaded file.
    int sourcesCount() const;
    // Loads the file in place of the one before; whether it has a data row. A column whose
    // header is empty is named "Column N", N its position from 1.
    Q_INVOKABLE bool openFile(const QUrl &file);
    // The entries of the column-type drop-down, maps of "name" and "value".
    Q_INVOKABLE QVariantList columnTypeDropDownModel() const;
    // The position of the column type in the drop-down; 0 for an unknown type.
    Q_INVOKABLE int columnTypeDropDownIndex(int value) const;
    // Whether the chosen column types can be imported; when not, and showErrorDialog is set,
    // says why in an error box.
    Q_INVOKABLE bool canImport(bool showErrorDialog);

    CSVImportModel *getCSVImportModel() const { return m_csvModel; }
    // The header texts of the Question columns, and of the Property columns, in column order,
    // repeated texts included.
    QStringList getQuestions() const;
    QStringList getPropertyKeys() const;
    // With show set, the modal error box that names the problem.
    void showErrorDialogIfNeeded(bool show, const QString &problem) const;

signals:
    void sourcesCountChanged();

private:
    QStringList headersOfType(int type) const;
    void onSourceHeaderDataChanged(Qt::Orientation orientation, int first, int last);

    CSVImportModel *m_csvModel;
    bool m_loading = false;
};
