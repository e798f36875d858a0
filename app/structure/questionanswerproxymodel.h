#pragma once

#include <QSortFilterProxyModel>

class QuestionAnswerModel;

// The answers of one source in the order of their questions, for QML: a sorting view of a
// mirror of the session's answers that it owns. It re-sorts whenever rows or question orders
// change.
class QuestionAnswerProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)

public:
    explicit QuestionAnswerProxyModel(QObject *parent = nullptr);

    int sourceId() const;
    void setSourceId(int sourceId);

signals:
    void sourceIdChanged();

private:
    QuestionAnswerModel *m_answers;
};
