// The entity reads and writes of DataHelper: a fragment of its class body, included there
// (app/client/datahelper.h) and nowhere else, hence without an include guard. The templates are
// defined in dataaccess.h, which their callers include; the other members in dataaccess.cpp
// (library tessaro_data). dataoperations.h lists the row types that each template exists for.
//
// Every operation runs on the GUI thread under the session lock, held until it returns, and sends
// nothing when refused: without a connection (silently, except where noted), without an open
// project ("DB is closed" in the debug log) or without the access level (queryNotAllowed or
// mutationNotAllowed). The texts of rawQuery, getCount, getIds, queryList, queryOne and
// queryListAsync are sent unchanged: callers write their string arguments with the entity model's
// escaper (FieldExtractor) and never pass text that came from QML.

// The members stand indented as in the class body.
// clang-format off
public:
    // Create-or-update, waiting for the reply; true when the service answered without errors
    // with the row of the value's id or key. A value with an id below 1 or an empty key is
    // refused: false, nothing sent.
    template<typename T>
    bool save(const T &entity);
    // Create-or-update, remove, and one batch create-or-update or remove for a list, without
    // waiting; the stored rows come back as pushes. True when the connection took the request.
    template<typename T>
    bool saveAsync(const T &entity);
    template<typename T>
    bool removeAsync(const T &entity);
    template<typename T>
    bool batchSaveAsync(const QList<T> &entities);
    template<typename T>
    bool batchRemoveAsync(const QList<T> &entities);

    // Every row of the type, in the service's order; empty when refused.
    template<typename T>
    QList<T> findAll() const;
    // The row with that id (a key for preferences); an invalid value when refused ("No
    // connection" is logged) and, as the service answers zero values, when there is no such row.
    template<typename T>
    T findById(typename T::Key id) const;
    // The rows under resultName (empty: the type's list name) of the answer to query; when that
    // array is empty, those under "highlightQueryListWithOffset", then "memoQueryListWithOffset".
    template<typename T>
    QList<T> queryList(const QString &query, QString resultName = QString()) const;
    // The first row of the type's list in the answer to query; an invalid value when none.
    template<typename T>
    T queryOne(const QString &query) const;
    // Send and return at once; the reply finishes later on this thread with the rows (its
    // getFormattedReply()). Null when refused or not sent.
    template<typename T>
    QSharedPointer<Reply<QList<T>>> findAllAsync() const;
    template<typename T>
    QSharedPointer<Reply<QList<T>>> queryListAsync(const QString &query,
                                                   QString resultName = QString()) const;

    // The value under key in the answer's data, as it is; undefined when the data lacks it, null
    // when refused.
    QJsonValue rawQuery(const QString &query, const QString &key) const;
    // The answer's whole data object, for a query of several (aliased) fields; empty when refused
    // or when the answer carries no data.
    QJsonObject rawData(const QString &query) const;
    // The value under key read as an integer; 0 when refused ("No connection" is logged) or when
    // it is no whole number.
    int getCount(const QString &query, const QString &key) const;
    // The value under key of every row of entityName's list, one entry per row (an undefined
    // JSON value where a row lacks it), in the service's order; empty when refused ("No
    // connection" is logged).
    QList<QVariant> getIds(const QString &query, const QString &entityName, const QString &key) const;
    // The distinct authors of entityName's rows in order of first appearance, compared exactly;
    // empty when refused ("No connection" is logged).
    QStringList getAuthors(const QString &entityName) const;

private:
    enum class RequestKind { Read, Write };
    // The checks of every entity operation after the session lock: connected, project open,
    // access level.
    bool admitsRequest(RequestKind kind, bool logNoConnection) const;
    // The frame of a write that does not wait: lock, checks, then the text that buildText makes sent
    // with sendMut. False when refused, else what the connection answered.
    bool sendWrite(const std::function<QString()> &buildText);
    // The frame of a read that waits, for a caller that holds the session lock: checks, then the
    // text sent and its reply stored in *reply. False when refused (nothing sent).
    bool readReply(RequestKind kind, bool logNoConnection, const std::function<QString()> &buildText,
                   ReplyBase *reply) const;
// clang-format on
