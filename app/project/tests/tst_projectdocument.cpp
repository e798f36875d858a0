// The whole-project document against the real local service: loading with and without a
// password, the lookups, writing new projects (plain, protected, filtered) and the cloud mode
// against a scripted project manager.

#include "cloudstandin.h"
#include "connection.h"
#include "datahelper.h"
#include "project.h"
#include "projectdocumentcontext.h"
#include "projectkey.h"
#include "projectmerger.h"
#include "simplecrypt.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString secret = QStringLiteral("s3cret");
// Whole seconds in UTC with a Z, the form in which times are written, so that stored rows can be
// compared as they are.
const QString when = QStringLiteral("2024-01-02T03:04:05Z");

QJsonObject info(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name}};
}

QJsonObject pref(const QString &key, const QString &value)
{
    return QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}

// The stored form of an answer text, as the entity model serialises it.
QString markup(const QString &text)
{
    // Only the text matters here; the ids, the author and the time have no part in the form
    // returned.
    return QuestionAnswer(1, 1, 1, QString(), text, QDateTime()).htmlAnswer();
}

SimpleCrypt cipherOf(const QString &password)
{
    // Goes the way from password to hash to key without a Project, so the tests can make and read
    // cipher texts on their own.
    return SimpleCrypt(ProjectKey::cipherKey(ProjectKey::passwordHash(password)));
}

// A small whole project: 3 sources, 2 questions, a 3-level motif tree, overlapping codings of two
// authors, memos, a multiple-choice key, groups, shortcut keys and chat; protected when a
// password is given (answers and check text enciphered).
QJsonObject fixture(const QString &password = QString())
{
    // Made for an empty password too, but then not used: the text function below returns the plain
    // text.
    SimpleCrypt cipher = cipherOf(password);
    const auto text = [&](const QString &plain) {
        return password.isEmpty() ? plain : cipher.encryptToString(plain);
    };
    // The keys starting with ___ describe the project itself. colorScheme stands for an ordinary
    // preference that a copy has to carry over unchanged.
    QJsonArray preferences{pref("___db_version", "5"),
                           pref("___cloud_version", "1"),
                           pref("___single_question", "0"),
                           pref("___db_open_lock", "0"),
                           pref("___db_encrypted", password.isEmpty() ? "0" : "1"),
                           pref("colorScheme", "dark")};
    // Despite its key this row is not the hash of the password but the known check text,
    // enciphered with the key made from it. A password is right when it deciphers the row to that
    // text.
    if (!password.isEmpty())
        preferences.append(pref("___db_hash", cipher.encryptToString(ProjectKey::checkText())));
    QJsonArray sources, answers, codings, memos, links;
    for (int id = 1; id <= 3; ++id) {
        sources.append(QJsonObject{{"id", id},
                                   {"title", QStringLiteral("Interview %1").arg(id)},
                                   {"icon", ""},
                                   {"author", "ann"},
                                   {"timestamp", when}});
        for (int question = 1; question <= 2; ++question) {
            // Numbers the answers through: source 1 has 1 and 2, source 2 has 3 and 4, source 3
            // has 5 and 6. Tests use these ids directly.
            const int answerId = (id - 1) * 2 + question;
            answers.append(QJsonObject{
                {"id", answerId},
                {"sourceId", id},
                {"questionId", question},
                {"answer",
                 text(markup(QStringLiteral("Answer %1 to %2: äöü 漢字").arg(id).arg(question)))},
                {"author", "ann"},
                {"timestamp", when}});
        }
        // Value 1 + id % 2 gives sources 1 and 3 the value 2 and source 2 the value 1, so a lookup
        // by value 2 has two links to find.
        links.append(QJsonObject{{"id", id},
                                 {"sourceId", id},
                                 {"keyId", 1},
                                 {"valueId", 1 + id % 2},
                                 {"author", "ann"},
                                 {"timestamp", when}});
    }
    int codingId = 0;
    // The ranges on answer 1 are 0 to 10, 5 to 15, 8 to 12 and 0 to 20, so they overlap, and motif
    // 2 has two of them. Only the first entry has to spell out the tuple type; the others are
    // converted to it.
    for (const auto &[motif, start, length, author] :
         {std::tuple{1, 0, 10, "ann"}, {2, 5, 10, "bob"}, {3, 8, 4, "ann"}, {2, 0, 20, "bob"}})
        codings.append(QJsonObject{{"id", ++codingId},
                                   {"motifId", motif},
                                   {"sourceId", 1},
                                   {"questionId", 1},
                                   {"start", start},
                                   {"length", length},
                                   {"author", author},
                                   {"timestamp", when}});
    memos.append(QJsonObject{{"id", 1},
                             {"sourceId", 1},
                             {"questionId", 1},
                             {"content", "a memo"},
                             {"start", 2},
                             {"length", 3},
                             {"author", "bob"},
                             {"timestamp", when}});
    QJsonArray motifs;
    // A chain of 1, 2 and 3, in which each motif is the parent of the next; -1 stands for no
    // parent.
    for (const auto &[id, parent, title] :
         {std::tuple{1, -1, "Root"}, {2, 1, "Middle"}, {3, 2, "Leaf"}})
        motifs.append(QJsonObject{{"id", id},
                                  {"parentMotifId", parent},
                                  {"color", "#112233"},
                                  {"title", title},
                                  {"description", ""},
                                  {"author", "bob"},
                                  {"x", 10 * id},
                                  {"y", 20},
                                  {"timestamp", when}});
    // Has all 14 tables of a project document. The lookup tests rely on the single rows here: the
    // group Core holds motif 2 and the key A belongs to motif 3.
    return QJsonObject{
        {"preferences", preferences},
        {"sources", sources},
        {"source_metadatas", links},
        {"source_metadata_keys", QJsonArray{QJsonObject{{"id", 1},
                                                        {"key", "Gender"},
                                                        {"multipleChoice", true},
                                                        {"sortValuesAlphabetically", false}}}},
        {"source_metadata_values", QJsonArray{QJsonObject{{"id", 1}, {"keyId", 1}, {"value", "f"}},
                                              QJsonObject{{"id", 2}, {"keyId", 1}, {"value", "m"}}}},
        {"questions",
         QJsonArray{QJsonObject{{"id", 1}, {"question", "Why?"}, {"questionOrder", 1}},
                    QJsonObject{{"id", 2}, {"question", "How?"}, {"questionOrder", 2}}}},
        {"question_answers", answers},
        {"highlights", codings},
        {"memos", memos},
        {"motifs", motifs},
        {"group_motifs", QJsonArray{QJsonObject{{"id", 1}, {"groupId", 1}, {"motifId", 2}}}},
        {"groups", QJsonArray{QJsonObject{{"id", 1}, {"description", "Core"}}}},
        {"motif_shortcut_keys", QJsonArray{QJsonObject{{"shortcutKey", "A"}, {"motifId", 3}}}},
        {"chat_messages",
         QJsonArray{
             QJsonObject{{"id", 1}, {"message", "hi"}, {"author", "ann"}, {"timestamp", when}}}},
    };
}

// Answers the given client for the documents made in a test.
class ClientContext final : public ProjectDocumentContext
{
public:
    explicit ClientContext(const DataHelper *client)
        : m_client(client)
    {
        // Takes the place of the session for documents made while this object lives, so it has to
        // be destroyed before the client.
        install(this);
    }
    ~ClientContext() override { install(TPJFile::instance()); }
    const DataHelper *serviceClient() const override { return m_client; }

private:
    const DataHelper *m_client;
};

} // namespace

// The two stored projects are made once and only read by the tests; whatever a test changes or
// writes goes to a file of its own. The tests look at results through the service's raw document
// as well as through Project, so that a mistake made alike in loading and writing still shows.
class TestProjectDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void roundTrip_data();
    void roundTrip();
    void damagedAnswerComesBackUnchanged();
    void writtenProjectOpensWithItsPassword();
    void copyOfTheOpenProjectHoldsTheLastEdits();
    void passwords_data();
    void passwords();
    void wrongPasswordLeavesPlainTextsIntact();
    void oddHashSplitsShorterHalfFirst();
    void questionMode_data();
    void questionMode();
    void loadingEdges();
    void nameAndPath();

    void newProject();
    void rowsAsWritten();
    void unparsableTimeIsTakenByTheService();
    void filteredCopy_data();
    void filteredCopy();
    void existingTargetSendsNothing_data();
    void existingTargetSendsNothing();

    void cloud();

private:
    // Stores a document as a new project file and returns its path.
    QString store(const QString &name, const QJsonObject &document);
    // The document as the service holds it, without passing through a Project; empty when the
    // service gives none.
    QJsonObject fetch(const QString &path) const;
    // A project loaded from the stored document; null when parseProject fails.
    std::unique_ptr<Project> loaded(const QString &path, const QString &password);

    QTemporaryDir m_dir;
    QString m_plain;
    QString m_protected;
    // Numbers the files of tests that run once for each data row, because writing to a file that
    // exists is refused.
    int m_files = 0;
};

QString TestProjectDocument::store(const QString &name, const QJsonObject &document)
{
    const QString path = m_dir.filePath(name);
    const Message message = TPJFile::instance()->dataHelper().uploadProjectAsJSON(info(path),
                                                                                  document);
    // A failed upload gives an empty path; the callers check it, since QVERIFY cannot stand in a
    // function that returns a value.
    return message.status ? path : QString();
}

QJsonObject TestProjectDocument::fetch(const QString &path) const
{
    return TPJFile::instance()
        ->dataHelper()
        .getProjectAsJSON(info(path))
        .data.value("project_json")
        .toObject();
}

std::unique_ptr<Project> TestProjectDocument::loaded(const QString &path, const QString &password)
{
    // The constructor fetches the document, and parseProject then checks the password and fills
    // the lists.
    auto project = std::make_unique<Project>(info(path));
    if (!project->parseProject(password))
        return nullptr;
    return project;
}

void TestProjectDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QSignalSpy has to store the argument of QNetworkAccessManager::finished, which needs the
    // pointer type to be registered.
    qRegisterMetaType<QNetworkReply *>();
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
    m_plain = store("plain.tpj", fixture());
    // Holds the same content as the plain project, so the tests can expect the same texts from
    // both.
    m_protected = store("protected.tpj", fixture(secret));
    QVERIFY(!m_plain.isEmpty());
    QVERIFY(!m_protected.isEmpty());
}

void TestProjectDocument::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestProjectDocument::roundTrip_data()
{
    // Covers adding, removing, keeping and changing the password on the way from one file to the
    // other; an empty writtenWith means a copy without protection.
    QTest::addColumn<bool>("protectedSource");
    QTest::addColumn<QString>("writtenWith");
    QTest::addRow("plain") << false << QString();
    QTest::addRow("plain, written protected") << false << secret;
    QTest::addRow("protected, written plain") << true << QString();
    QTest::addRow("protected, same password") << true << secret;
    QTest::addRow("protected, another password") << true << QStringLiteral("other");
}

// Every table comes back row for row; answer texts decrypt to the same texts.
void TestProjectDocument::roundTrip()
{
    QFETCH(bool, protectedSource);
    QFETCH(QString, writtenWith);
    const QString sourcePassword = protectedSource ? secret : QString();
    std::unique_ptr<Project> project = loaded(protectedSource ? m_protected : m_plain,
                                              sourcePassword);
    QVERIFY(project);
    // Three sources with two questions each.
    QCOMPARE(project->answerList.size(), 6);
    // The same plain text is expected from the protected project, because loading deciphers the
    // answers.
    QCOMPARE(project->answerList.first().answer(), markup("Answer 1 to 1: äöü 漢字"));

    // A new name for each row, as an existing target would be refused.
    const QString target = m_dir.filePath(QStringLiteral("copy%1.tpj").arg(++m_files));
    const Message message = project->writeProject(info(target), writtenWith);
    QVERIFY2(message.status, qPrintable(message.message));

    const QJsonObject before = fetch(protectedSource ? m_protected : m_plain);
    const QJsonObject after = fetch(target);
    QVERIFY(!after.isEmpty());
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        // These two tables legitimately differ between the files: the description follows the new
        // password and the answers are enciphered anew. Both are compared on their own below.
        if (it.key() == "preferences" || it.key() == "question_answers")
            continue;
        QCOMPARE(after.value(it.key()).toArray(), it->toArray());
    }
    // With an empty password the cipher is made but the comparison below does not use it.
    SimpleCrypt readBefore = cipherOf(sourcePassword);
    SimpleCrypt readAfter = cipherOf(writtenWith);
    const QJsonArray answersBefore = before.value("question_answers").toArray();
    const QJsonArray answersAfter = after.value("question_answers").toArray();
    QCOMPARE(answersAfter.size(), answersBefore.size());
    // Each cipher text comes from a random lead byte, so one of them may match its old form by
    // chance (1 in 256); all of them matching would mean the write copied the old texts.
    int enciphered = 0;
    for (int i = 0; i < answersBefore.size(); ++i) {
        QJsonObject rowBefore = answersBefore.at(i).toObject();
        QJsonObject rowAfter = answersAfter.at(i).toObject();
        // Taking the text out of both rows leaves the remaining members, which must match exactly.
        const QString textBefore = rowBefore.take("answer").toString();
        const QString textAfter = rowAfter.take("answer").toString();
        QCOMPARE(rowAfter, rowBefore);
        // Each side is read with its own password, so what is compared is the plain text whatever
        // the protection of either file.
        QCOMPARE(writtenWith.isEmpty() ? textAfter : readAfter.decryptToString(textAfter),
                 sourcePassword.isEmpty() ? textBefore : readBefore.decryptToString(textBefore));
        // Adds 1 for each answer whose stored form changed.
        enciphered += textAfter != textBefore;
    }
    // Only tells something when both passwords are the same; in the other cases the stored forms
    // differ anyway. With six answers a chance match of all of them is out of the question.
    if (!writtenWith.isEmpty() && writtenWith == sourcePassword)
        QVERIFY(enciphered > 0);
    // The stored description of the copy.
    const QJsonArray preferences = after.value("preferences").toArray();
    QJsonObject stored;
    // Turns the rows into one object by key, so that the checks do not depend on their order.
    for (const QJsonValue &row : preferences)
        stored.insert(row["key"].toString(), row["value"]);
    // The flag and the hash row follow the password of the copy, not that of the source.
    QCOMPARE(stored.value("___db_encrypted").toString(), writtenWith.isEmpty() ? "0" : "1");
    QCOMPARE(stored.contains("___db_hash"), !writtenWith.isEmpty());
    QCOMPARE(stored.value("colorScheme").toString(), QStringLiteral("dark"));

    // A second write enciphers anew and still decrypts to the same texts.
    if (!writtenWith.isEmpty()) {
        // Written from the same loaded project, which shows that the first write left it usable.
        const QString second = m_dir.filePath(QStringLiteral("copy%1.tpj").arg(++m_files));
        QVERIFY(project->writeProject(info(second), writtenWith).status);
        const QJsonArray answersAgain = fetch(second).value("question_answers").toArray();
        QCOMPARE(answersAgain.size(), answersAfter.size());
        int changed = 0;
        for (int i = 0; i < answersAfter.size(); ++i) {
            const QString first = answersAfter.at(i)["answer"].toString();
            const QString again = answersAgain.at(i)["answer"].toString();
            QCOMPARE(readAfter.decryptToString(again), readAfter.decryptToString(first));
            changed += first != again;
        }
        QVERIFY(changed > 0);
    }
}

// An answer whose cipher text is damaged loads empty but is written back byte for byte.
void TestProjectDocument::damagedAnswerComesBackUnchanged()
{
    QJsonObject document = fixture(secret);
    QJsonArray answers = document["question_answers"].toArray();
    QJsonObject row = answers.at(1).toObject();
    QString damaged = row["answer"].toString();
    // Always makes a difference: an A becomes a B and anything else becomes an A. The length of
    // the text stays the same.
    damaged[10] = damaged[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // Qt's JSON values are copies, so the changed row has to be put back into the array and the
    // array into the document.
    row["answer"] = damaged;
    answers[1] = row;
    document["question_answers"] = answers;
    const QString path = store("damaged.tpj", document);
    QVERIFY(!path.isEmpty());

    std::unique_ptr<Project> project = loaded(path, secret);
    QVERIFY(project);
    // Row 1 of the array is answer 2. Its damage must not stop the loading nor touch answer 1,
    // which the next line checks.
    QVERIFY(project->answer(2)->textAnswer().isEmpty());
    QVERIFY(!project->answer(1)->textAnswer().isEmpty());
    const QString target = m_dir.filePath("damaged-copy.tpj");
    QVERIFY(project->writeProject(info(target), secret).status);
    // The wrapping in QJsonValue allows reading by key and index in one chain. The cipher text
    // must be the damaged one, since writing the empty text that was loaded would lose what is
    // left of the answer.
    QCOMPARE(QJsonValue(fetch(target))["question_answers"][1]["answer"].toString(), damaged);
}

// The written copy opens in the session with its password, not with another.
void TestProjectDocument::writtenProjectOpensWithItsPassword()
{
    std::unique_ptr<Project> project = loaded(m_plain, QString());
    QVERIFY(project);
    const QString target = m_dir.filePath("opens.tpj");
    QVERIFY(project->writeProject(info(target), QStringLiteral("n3w")).status);
    TPJFile *session = TPJFile::instance();
    // The two refused attempts come first, so the last one also shows that a failed opening does
    // not get in the way of the right password.
    QVERIFY(!session->openProject(info(target), false, QStringLiteral("wrong"), false, true));
    QVERIFY(!session->openProject(info(target), false, QString(), false, true));
    QVERIFY(session->openProject(info(target), false, QStringLiteral("n3w"), false, true));
    // Leaves the session without an open project for the tests that follow.
    session->close();
}

// Edits sent without waiting are in the copy of the open project made right after them.
void TestProjectDocument::copyOfTheOpenProjectHoldsTheLastEdits()
{
    const QString path = store("open.tpj", fixture(secret));
    QVERIFY(!path.isEmpty());
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->openProject(info(path), false, secret, false, true));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Sends 50 new sources with the ids 10 to 59 without waiting for the replies, so many may
    // still be under way when the copy is asked for.
    for (int id = 10; id < 60; ++id)
        QVERIFY(session->dataHelper().saveAsync(
            Source(id, QStringLiteral("Late %1").arg(id), QString(), QStringLiteral("ann"), now)));
    const QSharedPointer<Project> copy = session->getAsProject();
    // No password is given although the project is protected: the copy made by the session already
    // has what it needs to decipher the answers.
    QVERIFY(copy->parseProject());
    // The 3 sources of the fixture and the 50 sent above. Source 59 is the last one sent and so
    // the first to be missing if the copy did not wait.
    QCOMPARE(copy->sourceList.size(), 53);
    QVERIFY(copy->source(59));
    QCOMPARE(copy->answer(1)->answer(), markup("Answer 1 to 1: äöü 漢字"));
    session->close();
}

void TestProjectDocument::passwords_data()
{
    QTest::addColumn<QJsonArray>("preferences");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    SimpleCrypt cipher = cipherOf(secret);
    const QJsonObject hash = pref("___db_hash", cipher.encryptToString(ProjectKey::checkText()));
    // The question mode has to be in each set of rows, because a project without it does not open
    // whatever the password.
    const QJsonArray protectedRows{pref("___single_question", "0"), pref("___db_encrypted", "1"),
                                   hash};
    const QJsonArray plainRows{pref("___single_question", "0"), pref("___db_encrypted", "0")};
    QTest::addRow("right") << protectedRows << secret << true;
    QTest::addRow("wrong") << protectedRows << QStringLiteral("S3cret") << false;
    QTest::addRow("empty on protected") << protectedRows << QString() << false;
    // A password that cannot be checked against anything is refused, not ignored.
    QTest::addRow("any without a hash") << plainRows << secret << false;
    QTest::addRow("empty without a hash") << plainRows << QString() << true;
    // For an empty password the flag decides, not the hash: without the flag the project counts as
    // unprotected even though a hash row is there.
    QTest::addRow("empty, encrypted flag absent")
        << QJsonArray{pref("___single_question", "0"), hash} << QString() << true;
}

void TestProjectDocument::passwords()
{
    QFETCH(QJsonArray, preferences);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    QJsonObject document = fixture(secret);
    // Replaces only the description; the answers stay enciphered in each row, so the test looks at
    // whether the project opens and not at its texts.
    document["preferences"] = preferences;
    const QString path = store(QStringLiteral("pw%1.tpj").arg(++m_files), document);
    QVERIFY(!path.isEmpty());
    Project project(info(path));
    // The document is read before any password is known, so this holds for the refused passwords
    // too.
    QVERIFY(project.isOpened());
    QCOMPARE(project.parseProject(password), opens);
    // A refused password must leave the lists empty, not partly filled.
    QCOMPARE(project.sourceList.size(), opens ? 3 : 0);
    // A hash is kept only for a password that is not empty and was accepted. In the row "right" it
    // must be there; in "wrong" and in the rows with an empty password it must not.
    QCOMPARE(project.passwordHash.isEmpty(), !opens || password.isEmpty());
}

// A wrong password then the empty one on a project without a password: the texts stay as stored.
void TestProjectDocument::wrongPasswordLeavesPlainTextsIntact()
{
    Project project(info(m_plain));
    // Uses one and the same Project for both attempts: a key left over from this one would garble
    // the plain answers in the next.
    QVERIFY(!project.parseProject(QStringLiteral("wrong")));
    QVERIFY(project.passwordHash.isEmpty());
    QVERIFY(project.parseProject(QString()));
    QCOMPARE(project.answer(1)->answer(), markup("Answer 1 to 1: äöü 漢字"));
    // Without a password hash, decrypt hands the text back as it is.
    QCOMPARE(project.decrypt(QStringLiteral("as is"), false), QStringLiteral("as is"));
}

void TestProjectDocument::oddHashSplitsShorterHalfFirst()
{
    const QByteArray hash("abcde");
    // The first half of the hash makes the upper 32 bits of the key and the second half the lower
    // 32. Five bytes are split 5 / 2 = 2, so the halves have 2 and 3 bytes.
    const quint64 key = ProjectKey::cipherKey(hash);
    // "ab" and "cde": the same words as the halves of "abab" and of "cdecde".
    QCOMPARE(key >> 32, ProjectKey::cipherKey("abab") >> 32);
    QCOMPARE(key & 0xFFFFFFFFu, ProjectKey::cipherKey("cdecde") & 0xFFFFFFFFu);
    Project project(false);
    // Gives the empty project a check text made with this key, so that setPasswordHash has
    // something to test the hash against.
    project.preferenceList.append(
        Preference("___db_hash", SimpleCrypt(key).encryptToString(ProjectKey::checkText())));
    QVERIFY(project.setPasswordHash(hash));
    QCOMPARE(project.passwordHash, hash);
    // Differs in the last byte only. The refusal must also drop the hash accepted before, as the
    // next line checks.
    QVERIFY(!project.setPasswordHash("abcdf"));
    QVERIFY(project.passwordHash.isEmpty());
}

void TestProjectDocument::questionMode_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    // A null string means that the row is left out of the preferences, which gives the mode -1.
    QTest::addRow("absent") << QString() << -1;
    QTest::addRow("one") << "1" << 1;
    // Numbers come through as they are and are not reduced to 0 or 1, while the words true and
    // false become 1 and 0.
    QTest::addRow("two") << "2" << 2;
    QTest::addRow("true") << "true" << 1;
    QTest::addRow("false") << "false" << 0;
}

void TestProjectDocument::questionMode()
{
    QFETCH(QString, value);
    QFETCH(int, mode);
    QJsonObject document = fixture();
    QJsonArray preferences{pref("___db_encrypted", "0")};
    // Tests for null and not for empty, so that a row with an empty value could still be added to
    // the table.
    if (!value.isNull())
        preferences.append(pref("___single_question", value));
    document["preferences"] = preferences;
    const QString path = store(QStringLiteral("mode%1.tpj").arg(++m_files), document);
    QVERIFY(!path.isEmpty());
    Project project(info(path));
    QCOMPARE(project.isSingleQuestion(), mode);
    // Without the mode the right password does not open the project.
    QCOMPARE(project.parseProject(QString()), mode != -1);
}

// Orphan metadata links go; a missing member leaves its list empty; lookups take the first match.
void TestProjectDocument::loadingEdges()
{
    QJsonObject document = fixture();
    QJsonArray links = document["source_metadatas"].toArray();
    // Points to source 42, which the document does not have. It sits between the links 1 and 2, so
    // leaving it out must also keep the order of the others.
    links.insert(1, QJsonObject{{"id", 9}, {"sourceId", 42}, {"keyId", 1}, {"valueId", 1}});
    document["source_metadatas"] = links;
    document.remove("memos");
    QJsonArray sources = document["sources"].toArray();
    QJsonObject twin = sources.at(2).toObject();
    // Gives source 3 the title of source 1, so that a lookup by this title has two candidates.
    twin["title"] = "Interview 1";
    sources[2] = twin;
    document["sources"] = sources;
    Project project(false);
    // Set by hand, so load is tested alone, without the service and without a password check.
    project.projectDocument = document;
    QVERIFY(project.load());

    QCOMPARE(project.sourceMetadataList.size(), 3);
    // The second link left is number 2, where number 9 stood in the document.
    QCOMPARE(project.sourceMetadataList.at(1).getId(), 2);
    QVERIFY(!project.sourceMetadata(9));
    QVERIFY(project.memoList.isEmpty());
    // The tables beside the missing one are still loaded.
    QCOMPARE(project.chatMessageList.size(), 1);
    QCOMPARE(project.source(QStringLiteral("Interview 1"))->getId(), 1);

    // Lookups hand out the elements themselves.
    project.motif(QStringLiteral("Leaf"))->setTitle(QStringLiteral("Leaf 2"));
    QCOMPARE(project.motif(3)->title(), QStringLiteral("Leaf 2"));
    // Only direct children count: motif 3 is below motif 2 and so is not among those of motif 1.
    QCOMPARE(project.motifs(1).size(), 1);
    QCOMPARE(project.motifs(1).first()->getId(), 2);
    // The codings 2 and 4 of the fixture.
    QCOMPARE(project.highlightsByMotif(2).size(), 2);
    QCOMPARE(project.answersBySource(2).size(), 2);
    QCOMPARE(project.sourceMetadatasByValue(2).size(), 2);
    QCOMPARE(project.sourceMetadataValue(QStringLiteral("m"))->getId(), 2);
    // The key comes first and the source second: this is the link of source 3 to key 1. The other
    // way round nothing would match.
    QCOMPARE(project.sourceMetadata(1, 3)->getId(), 3);
    QCOMPARE(project.motifShortcutKey(3)->shortcutKey(), QStringLiteral("A"));
    QCOMPARE(project.motifGroupByMotif(2)->groupId(), 1);
    QCOMPARE(project.group(QStringLiteral("Core"))->getId(), 1);
    // Titles are compared with their case.
    QVERIFY(!project.group(QStringLiteral("core")));

    // Without a document there is nothing to load, and load says so.
    Project empty(false);
    QVERIFY(!empty.load());
}

void TestProjectDocument::nameAndPath()
{
    Project local(info(QStringLiteral("/data/a/b.tpj")));
    // The name and the path come from the information alone, so they are there even when no
    // document could be read.
    QVERIFY(!local.isOpened());
    QCOMPARE(local.name(), QStringLiteral("b.tpj"));
    QCOMPARE(local.path(), QStringLiteral("/data/a/b.tpj"));
    Project url(info(QUrl::fromLocalFile(m_plain).toString()));
    QVERIFY(url.isOpened());
    // Locally a file URL is turned into a plain path.
    QCOMPARE(url.path(), m_plain);
    // In cloud mode the name is no path, so it is not cut at the slashes and comes back whole from
    // both methods.
    local.cloudMode = true;
    QCOMPARE(local.name(), QStringLiteral("/data/a/b.tpj"));
    QCOMPARE(local.path(), QStringLiteral("/data/a/b.tpj"));
}

void TestProjectDocument::newProject()
{
    Project project(true);
    QJsonObject document = project.convertToJson();
    // Each table is there even when it has no rows.
    QCOMPARE(document.size(), 14);
    // The order of these rows is part of the check, since the arrays are compared as a whole.
    const QJsonArray plain{pref("___db_version", "5"), pref("___cloud_version", "1"),
                           pref("___single_question", "1"), pref("___db_open_lock", "0"),
                           pref("___db_encrypted", "0")};
    QCOMPARE(document["preferences"].toArray(), plain);
    const QJsonArray questions = document["questions"].toArray();
    // A new project of this mode starts with one question, the only rows beside the preferences.
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions[0]["id"].toInt(), 1);
    QCOMPARE(questions[0]["questionOrder"].toInt(), 1);
    for (auto it = document.constBegin(); it != document.constEnd(); ++it) {
        if (it.key() != "preferences" && it.key() != "questions")
            QVERIFY2(it->toArray().isEmpty(), qPrintable(it.key()));
    }

    // Stale lock and hash never pass through; a password adds the sixth row.
    project.preferenceList.append(Preference("___db_open_lock", "1"));
    project.preferenceList.append(Preference("___db_hash", "stale"));
    project.preferenceList.append(Preference("theme", "x"));
    QJsonArray rows = project.jsonPreferences();
    // The five fixed rows and theme. The appended lock gives way to the fixed "0", and the
    // appended hash is dropped because there is no password.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[3], QJsonValue(pref("___db_open_lock", "0")));
    QCOMPARE(rows[5], QJsonValue(pref("theme", "x")));
    project.setPassword(secret);
    rows = project.jsonPreferences();
    // The hash row now stands at index 5, after the flag, and theme moves on to index 6.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[4], QJsonValue(pref("___db_encrypted", "1")));
    QCOMPARE(rows.at(5)["key"].toString(), QStringLiteral("___db_hash"));
    // The cipher text differs from one call to the next, so the row is checked by deciphering it.
    QCOMPARE(cipherOf(secret).decryptToString(rows.at(5)["value"].toString()),
             ProjectKey::checkText());
}

void TestProjectDocument::rowsAsWritten()
{
    Project project(false);
    project.sourceList.append(
        Source(QJsonObject{{"id", 7}, {"title", "S"}, {"timestamp", when}}, "test"));
    // Noon at two hours ahead of UTC has to be written as 10:00 with a Z.
    project.highlightList.append(
        Highlight(QJsonObject{{"id", 3}, {"timestamp", "2020-01-01T12:00:00+02:00"}}, "test"));
    // This text does not parse, so the entity has no valid time and the row must hold null.
    project.highlightList.append(
        Highlight(QJsonObject{{"id", 4}, {"timestamp", "not a time"}}, "test"));
    // Made without a time at all, which is written as null like one that does not parse.
    project.answerList.append(QuestionAnswer(5, 1, 7, "ann", "text", QDateTime()));
    project.motifShortcutKeyList.append(MotifShortcutKey("B", 2, "ann"));
    project.groupList.append(Group(6, "Core"));
    const QJsonObject document = project.convertToJson();

    const QJsonObject source = document["sources"][0].toObject();
    // A source row carries its id under two names, while an answer row, checked below, has id
    // only.
    QCOMPARE(source["id"].toInt(), 7);
    QCOMPARE(source["sourceId"].toInt(), 7);
    QCOMPARE(source["timestamp"].toString(), when);
    QCOMPARE(document["highlights"][0]["timestamp"].toString(),
             QStringLiteral("2020-01-01T10:00:00Z"));
    QVERIFY(document["highlights"][1]["timestamp"].isNull());
    const QJsonObject answer = document["question_answers"][0].toObject();
    QCOMPARE(answer["id"].toInt(), 5);
    QVERIFY(!answer.contains("answerId"));
    QVERIFY(answer["timestamp"].isNull());
    // Shortcut keys have no number; the key itself serves as the id.
    QCOMPARE(document["motif_shortcut_keys"][0]["id"].toString(), QStringLiteral("B"));
    QCOMPARE(document["motif_shortcut_keys"][0]["shortcutKey"].toString(), QStringLiteral("B"));
    // The title of a group is stored under the name description.
    const QJsonObject group = document["groups"][0].toObject();
    QCOMPARE(group["id"].toInt(), 6);
    QCOMPARE(group["description"].toString(), QStringLiteral("Core"));
    QVERIFY(!group.contains("title"));
    QVERIFY(!group.contains("groupId"));

    // A long list is made in slices and keeps its order.
    QList<Highlight> codings;
    // The start is computed from the id, so a row that got the fields of another one is noticed.
    for (int id = 1; id <= 23456; ++id)
        codings.append(
            Highlight(QJsonObject{{"id", id}, {"start", id % 97}, {"timestamp", when}}, "test"));
    const QJsonArray rows = project.convertToJsonArray(codings);
    QCOMPARE(rows.size(), codings.size());
    // Looks at 25 rows spread over the list. Row i holds the id i + 1: at i = 977 that is id 978
    // with the start 978 % 97 = 8.
    for (int i = 0; i < rows.size(); i += 977) {
        QCOMPARE(rows.at(i)["id"].toInt(), i + 1);
        QCOMPARE(rows.at(i)["start"].toInt(), (i + 1) % 97);
        QCOMPARE(rows.at(i)["timestamp"].toString(), when);
    }
    // The steps above end at row 23448, so the last row is checked on its own.
    QCOMPARE(rows.last()["highlightId"].toInt(), 23456);
}

// A null time (from a text that does not parse) is taken; "" would make the service refuse.
void TestProjectDocument::unparsableTimeIsTakenByTheService()
{
    std::unique_ptr<Project> project = loaded(m_plain, QString());
    QVERIFY(project);
    // Gives one coding an invalid time directly and one source the result of a text that does not
    // parse; both have to end up as null.
    project->highlightList.first().setTimestamp(QDateTime());
    project->sourceList.first().setTimestamp(
        QDateTime::fromString(QStringLiteral("yesterday"), Qt::ISODate));
    const QString target = m_dir.filePath("nulltime.tpj");
    const Message message = project->writeProject(info(target), QString());
    QVERIFY2(message.status, qPrintable(message.message));
    // All four codings of the fixture are stored, so the one without a time was not left out.
    QCOMPARE(fetch(target)["highlights"].toArray().size(), 4);
}

void TestProjectDocument::filteredCopy_data()
{
    QTest::addColumn<bool>("keepPassword");
    QTest::addRow("password kept") << true;
    QTest::addRow("password dropped") << false;
}

void TestProjectDocument::filteredCopy()
{
    QFETCH(bool, keepPassword);
    std::unique_ptr<Project> project = loaded(m_protected, secret);
    QVERIFY(project);
    const QString target = m_dir.filePath(QStringLiteral("filtered%1.tpj").arg(++m_files));
    // The table names are written in different cases on purpose: the match ignores case. The
    // preferences have to be among them, or the copy would have no question mode and would not
    // open below.
    const Message message = project->writeFilteredProject(info(target), keepPassword,
                                                          {QStringLiteral("Preferences"),
                                                           QStringLiteral("SOURCES"),
                                                           QStringLiteral("question_answers")});
    QVERIFY2(message.status, qPrintable(message.message));
    const QJsonObject copy = fetch(target);
    QCOMPARE(copy["sources"].toArray().size(), 3);
    // Tables that were not named come out without rows.
    QCOMPARE(copy["motifs"].toArray().size(), 0);
    QCOMPARE(copy["highlights"].toArray().size(), 0);
    const QString text = copy["question_answers"][0]["answer"].toString();
    // With the password dropped the answers must be stored as plain text, since nobody could
    // decipher them from the copy.
    QCOMPARE(keepPassword ? cipherOf(secret).decryptToString(text) : text,
             markup("Answer 1 to 1: äöü 漢字"));
    Project reopened(info(target));
    // Exactly one of the two passwords opens each copy: the empty one when the password was
    // dropped, the old one when it was kept.
    QCOMPARE(reopened.parseProject(QString()), !keepPassword);
    QCOMPARE(reopened.parseProject(secret), keepPassword);
}

void TestProjectDocument::existingTargetSendsNothing_data()
{
    QTest::addColumn<bool>("asUrl");
    QTest::addRow("path") << false;
    QTest::addRow("file URL") << true;
}

void TestProjectDocument::existingTargetSendsNothing()
{
    QFETCH(bool, asUrl);
    std::unique_ptr<Project> project = loaded(m_protected, secret);
    QVERIFY(project);
    const QString name = asUrl ? QUrl::fromLocalFile(m_plain).toString() : m_plain;
    // Made after the project was loaded, so it counts only the replies to requests sent by the
    // writes.
    QSignalSpy sent(TPJFile::instance()->dataHelper().networkManager(),
                    &QNetworkAccessManager::finished);
    // Writing with another password changes the hash of the project; a refused write must leave it
    // as it was.
    const QByteArray before = project->passwordHash;
    // Both writes run before the loop body does, as the list is built first.
    for (const Message &message :
         {project->writeProject(info(name), QString()),
          project->writeFilteredProject(info(name), false, {QStringLiteral("sources")})}) {
        // No code, no text and no data: the refusal is made here and is not an answer of the
        // service.
        QCOMPARE(message.code, -1);
        QCOMPARE(message.status, false);
        QVERIFY(message.message.isEmpty());
        QVERIFY(message.data.isEmpty());
    }
    // If the spy were not connected, its count would be 0 as well and prove nothing.
    QVERIFY(sent.isValid());
    QCOMPARE(sent.count(), 0);
    QCOMPARE(project->passwordHash, before);

    // A file URL that names a new file is written there, under its path.
    if (asUrl) {
        const QString fresh = m_dir.filePath("from-url.tpj");
        QVERIFY(project->writeProject(info(QUrl::fromLocalFile(fresh).toString()), secret).status);
        QVERIFY(QFile::exists(fresh));
        // The one request is the upload, which shows that the spy does see what the writes send.
        QCOMPARE(sent.count(), 1);
    }
}

// Cloud mode: the document comes from the project manager; a filtered copy goes there without the
// project's UUID, and no local file check applies.
void TestProjectDocument::cloud()
{
    CloudStandIn cloud;
    QVERIFY2(cloud.error().isEmpty(), qPrintable(cloud.error()));
    HttpsStandIn &standIn = cloud.server();
    DataHelper client;
    standIn.script("GET", "/v1/tessaro/ticket",
                   StandInAnswer::json(200, R"({"status":true,"ticket":"T1"})"));
    cloud.serveRegion();
    client.connection()->setTokens("A1", "R1");
    QVERIFY(!client.connectToServer(true));
    QVERIFY(client.connection()->isRemote());
    standIn.reset();
    // The projects below have to be made after this, as they ask the context for their client.
    ClientContext context(&client);

    const QByteArray answer
        = QJsonDocument(QJsonObject{{"status", true}, {"project_json", fixture(secret)}}).toJson();
    const QString route = "/projects/" + uuid + "/json";
    standIn.script("GET", route, StandInAnswer::json(200, answer));
    const QJsonObject cloudInfo{{"name", "Study"}, {"project_uuid", uuid}, {"region", "eu"}};
    ProjectMerger merger;
    // The refused password leaves the probe in place, so the next line tries the right one on the
    // same document and the manager is asked only once.
    QVERIFY(!merger.tryProjectPassword(cloudInfo, QString()));
    QVERIFY(merger.tryProjectPassword(cloudInfo, secret));
    QCOMPARE(standIn.requestCount(), 1);

    // Scripted once more, because a Project made on its own fetches its document itself and does
    // not share the merger's probe.
    standIn.script("GET", route, StandInAnswer::json(200, answer));
    Project project(cloudInfo);
    QVERIFY(project.parseProject(secret));
    QVERIFY(project.cloudMode);
    QCOMPARE(project.name(), QStringLiteral("Study"));
    QCOMPARE(project.path(), QStringLiteral("Study"));
    QCOMPARE(project.answerList.size(), 6);

    // Clears the requests of the loading, so that the upload is the first and only one recorded.
    standIn.reset();
    standIn.script("POST", "/projects/json",
                   StandInAnswer::json(200, R"({"status":true,"message":"stored"})"));
    // The name is the path of a file that exists here. Locally such a target is refused, so the
    // success shows that the check is left out in cloud mode.
    const QJsonObject target{{"name", m_plain}, {"project_uuid", uuid}, {"region", "eu"}};
    const Message message = project.writeFilteredProject(target, false, {QStringLiteral("sources")});
    QVERIFY(message.status);
    QCOMPARE(standIn.requestCount(), 1);
    const QJsonObject body = QJsonDocument::fromJson(standIn.requests().first().body).object();
    // The target above names the UUID of the loaded project; sending it along would tie the copy
    // to that project.
    QVERIFY(!body.contains("project_uuid"));
    QCOMPARE(body["name"].toString(), m_plain);
    // Only the table asked for is sent, and the others are missing altogether instead of being
    // sent empty.
    QCOMPARE(body["project_json"].toObject().keys(), QStringList{"sources"});
    QCOMPARE(body["project_json"]["sources"].toArray().size(), 3);
}

TESSARO_TEST_MAIN(TestProjectDocument)
#include "tst_projectdocument.moc"
