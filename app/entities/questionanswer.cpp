#include "questionanswer.h"

#include "fieldextractor.h"
#include "htmldocument.h"
#include "jsonfieldreader_p.h"
#include "projectcontext.h"
#include "setfield_p.h"
#include "simplecrypt.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSharedData>

#include <algorithm>
#include <mutex>
#include <vector>

using Node = HtmlDocument::Node;
using Tag = HtmlDocument::Tag;

class QuestionAnswerPrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId, SimpleCrypt *cipher);

    int answerId = -1;
    int questionId = -1;
    int sourceId = -1;
    QString author;
    QString answer;
    QDateTime timestamp;
    int offset = 0;
};

// Where a node lies in the running count of the pruning walk: the position when the walk enters
// it, the position after its own content (before the line feed of a line-ending element), and
// the start of the last text node met before it.
struct NodePositions
{
    int start = 0;
    int end = 0;
    int lastTextStart = 0;
};

// The document of a value's markup and the texts derived from it. Values share it while their
// markup is the same; an excerpt holds one of its own.
struct QuestionAnswer::Derived
{
    std::unique_ptr<HtmlDocument> document;
    QString textAnswer;
    QString htmlAnswer;
    // Derived from the stored markup by parsing it, so that a copy may share it.
    bool fromMarkup = false;

    // Built on the first excerpt cut from this document.
    const std::vector<NodePositions> &positions() const;

private:
    mutable std::once_flag m_positionsOnce;
    mutable std::vector<NodePositions> m_positions;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<QuestionAnswer>("QuestionAnswer")
                                             + qRegisterMetaType<QList<QuestionAnswer>>(
                                                 "QList<QuestionAnswer>");

const QString &wrapperOpen()
{
    static const QString text = QStringLiteral("<body style=\"white-space: pre-wrap;\">");
    return text;
}

// Whether a body's text is parsed as exactly itself: no markup or character reference starts,
// no carriage return and no character that the parser replaces; and not only white space, which
// the parser keeps as a node of another kind.
bool parsesAsItself(const QString &text)
{
    bool visible = false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\t' || u == '\n' || u == ' ')
            continue;
        if (u < 0x20 || u == '<' || u == '&' || (u >= 0x7F && u < 0xA0) || c.isSurrogate()
            || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE)
            return false;
        visible = true;
    }
    return visible;
}

// The document of the wrapper around a text that parses as itself, without parsing it: a copy of
// the wrapper's own document, parsed once, with the text as the body's text. Null when that
// document is not the expected html, head and body with one text.
std::unique_ptr<HtmlDocument> wrappedTextDocument(const QString &text)
{
    static const std::unique_ptr<HtmlDocument> pattern = HtmlDocument::parse(
        (wrapperOpen() + QLatin1String("x</body>")).toUtf8());
    const Node *body = pattern ? pattern->body() : nullptr;
    if (!body || body->children().size() != 1 || !body->children().front()->isText())
        return nullptr;
    auto document = std::make_unique<HtmlDocument>();
    std::vector<std::pair<const Node *, Node *>> stack;
    const std::vector<Node *> &top = pattern->root()->children();
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, document->root());
    while (!stack.empty()) {
        const auto [original, parent] = stack.back();
        stack.pop_back();
        Node *copy = document->appendCopy(parent, *original);
        if (original->isText())
            document->setText(copy, text);
        const std::vector<Node *> &children = original->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, copy);
    }
    return document;
}

// The characters of an answer, the one rule that every position of the application counts by:
// the plain text of its document, in which the line feed right after the opening tag of the
// pre-wrap body and the one right before its closing tag (as the rich-text answer form writes
// them, and as the rich-text readers leave them out) are no characters. They are taken out of
// the document itself, so that its serialisation, its excerpts, its runs and every reader of
// them again (the text item included) count the same characters.
void leaveOutWrapperLineFeeds(HtmlDocument &document, const QString &markup)
{
    if (!markup.startsWith(wrapperOpen()))
        return;
    Node *body = document.body();
    if (!body)
        return;
    auto leaf = [body](bool first) {
        Node *node = body;
        while (node->hasChildren())
            node = first ? node->children().front() : node->children().back();
        return node;
    };
    if (markup.startsWith(wrapperOpen() + QLatin1Char('\n'))) {
        Node *node = leaf(true);
        if (node->isText() && node->text().startsWith(QLatin1Char('\n')))
            document.setText(node, node->text().mid(1));
    }
    if (markup.endsWith(QLatin1String("\n</body>"))) {
        Node *node = leaf(false);
        if (node->isText() && node->text().endsWith(QLatin1Char('\n')))
            document.setText(node, node->text().chopped(1));
    }
}

QString key(QuestionAnswerField field)
{
    return QuestionAnswer::getFieldName(field);
}

// Elements after whose content the plain text takes a line feed.
bool isLineEnding(const Node *node)
{
    if (!node->isElement())
        return false;
    switch (node->tag()) {
    case Tag::Address:
    case Tag::Blockquote:
    case Tag::Dd:
    case Tag::Div:
    case Tag::H1:
    case Tag::H2:
    case Tag::H3:
    case Tag::H4:
    case Tag::H5:
    case Tag::H6:
    case Tag::Hr:
    case Tag::Li:
    case Tag::P:
        return true;
    default:
        return false;
    }
}

const char *emphasisName(const Node *node)
{
    if (!node->isElement())
        return nullptr;
    switch (node->tag()) {
    case Tag::B:
    case Tag::Strong:
        return "b";
    case Tag::I:
        return "i";
    case Tag::U:
        return "u";
    default:
        return nullptr;
    }
}

void appendLeafText(const Node *node, QString &out)
{
    if (node->isText())
        out += node->text();
    else if (node->isElement(Tag::Br))
        out += QLatin1Char('\n');
}

// The plain text below a node: the text of every text node, a line feed for each br element
// and after the content of each line-ending element. Tagged text also marks bold, italic and
// underlined content with <b>, <i> and <u>.
QString plainText(const Node *top, bool tagged)
{
    QString out;
    if (!top)
        return out;
    if (!top->hasChildren()) {
        appendLeafText(top, out);
        return out;
    }

    auto openChild = [&](const Node *child) {
        if (tagged) {
            if (const char *name = emphasisName(child))
                out += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>');
        }
    };
    auto closeChild = [&](const Node *child) {
        if (tagged) {
            if (const char *name = emphasisName(child))
                out += QLatin1String("</") + QLatin1String(name) + QLatin1Char('>');
        }
        if (isLineEnding(child))
            out += QLatin1Char('\n');
    };

    struct Frame
    {
        const Node *node;
        std::size_t next;
    };
    std::vector<Frame> stack{{top, 0}};
    while (!stack.empty()) {
        Frame &frame = stack.back();
        const std::vector<Node *> &children = frame.node->children();
        if (frame.next == children.size()) {
            const Node *done = frame.node;
            stack.pop_back();
            if (!stack.empty()) {
                closeChild(done);
                ++stack.back().next;
            }
            continue;
        }
        const Node *child = children[frame.next];
        openChild(child);
        if (child->hasChildren()) {
            stack.push_back({child, 0});
        } else {
            appendLeafText(child, out);
            closeChild(child);
            ++frame.next;
        }
    }
    return out;
}

// The plain text below a node as runs of one emphasis, walked as plainText walks it.
QVector<QuestionAnswer::TextRun> textRunsOf(const Node *top)
{
    QVector<QuestionAnswer::TextRun> runs;
    if (!top)
        return runs;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    auto append = [&](const QString &text) {
        if (text.isEmpty())
            return;
        const bool b = bold > 0;
        const bool i = italic > 0;
        const bool u = underline > 0;
        if (!runs.isEmpty() && runs.last().bold == b && runs.last().italic == i
            && runs.last().underline == u) {
            runs.last().text += text;
            return;
        }
        runs.append({text, b, i, u});
    };
    auto count = [&](const Node *node, int step) {
        if (const char *name = emphasisName(node)) {
            int &counter = name[0] == 'b' ? bold : name[0] == 'i' ? italic : underline;
            counter += step;
        }
    };
    auto appendLeaf = [&](const Node *node) {
        if (node->isText())
            append(node->text());
        else if (node->isElement(Tag::Br))
            append(QStringLiteral("\n"));
    };
    auto closeChild = [&](const Node *child) {
        count(child, -1);
        if (isLineEnding(child))
            append(QStringLiteral("\n"));
    };
    if (!top->hasChildren()) {
        appendLeaf(top);
        return runs;
    }

    struct Frame
    {
        const Node *node;
        std::size_t next;
    };
    std::vector<Frame> stack{{top, 0}};
    while (!stack.empty()) {
        Frame &frame = stack.back();
        const std::vector<Node *> &children = frame.node->children();
        if (frame.next == children.size()) {
            const Node *done = frame.node;
            stack.pop_back();
            if (!stack.empty()) {
                closeChild(done);
                ++stack.back().next;
            }
            continue;
        }
        const Node *child = children[frame.next];
        count(child, 1);
        if (child->hasChildren()) {
            stack.push_back({child, 0});
        } else {
            appendLeaf(child);
            closeChild(child);
            ++frame.next;
        }
    }
    return runs;
}

// Prunes the children of source into targetParent, keeping what lies in from..to; true when any
// content was kept.
bool pruneChildren(const Node *source, HtmlDocument &target, Node *targetParent,
                   const std::vector<NodePositions> &positions, int from, int to)
{
    const std::vector<Node *> &children = source->children();
    // A child that ends before from holds nothing to keep; neither does one entered after a
    // text that starts past to. Both bounds only grow from child to child.
    auto it = std::partition_point(children.begin(), children.end(), [&](const Node *child) {
        return positions[child->index()].end < from;
    });
    bool kept = false;
    for (; it != children.end(); ++it) {
        const Node *child = *it;
        const NodePositions &p = positions[child->index()];
        if (p.lastTextStart > to)
            break;
        if (child->hasChildren()) {
            Node *copy = target.appendCopy(targetParent, *child);
            if (pruneChildren(child, target, copy, positions, from, to))
                kept = true;
            else
                target.removeNode(copy);
        } else if (child->isText()) {
            const int start = p.start;
            const int end = p.end;
            if (end <= from || start > to)
                continue;
            Node *copy = target.appendCopy(targetParent, *child);
            if (start < from || end > to) {
                const int cutFrom = std::max(0, from - start);
                const int cutTo = end < to ? child->text().size() : to - start;
                target.setText(copy, cutTo > cutFrom ? child->text().mid(cutFrom, cutTo - cutFrom)
                                                     : QString(QLatin1String("")));
            }
            kept = true;
        } else if (child->isElement(Tag::Br)) {
            if (p.end >= from && p.lastTextStart <= to) {
                target.appendCopy(targetParent, *child);
                kept = true;
            }
        }
        // Any other childless node is dropped.
    }
    return kept;
}

} // namespace

const std::vector<NodePositions> &QuestionAnswer::Derived::positions() const
{
    std::call_once(m_positionsOnce, [this] {
        m_positions.resize(static_cast<std::size_t>(document->nodeCount()));
        int pos = 0;
        int lastTextStart = 0;
        struct Frame
        {
            const Node *node;
            std::size_t next;
        };
        const Node *root = document->root();
        m_positions[root->index()] = {0, 0, 0};
        std::vector<Frame> stack{{root, 0}};
        while (!stack.empty()) {
            Frame &frame = stack.back();
            const std::vector<Node *> &children = frame.node->children();
            if (frame.next == children.size()) {
                const Node *done = frame.node;
                m_positions[done->index()].end = pos;
                stack.pop_back();
                if (!stack.empty()) {
                    if (isLineEnding(done))
                        ++pos;
                    ++stack.back().next;
                }
                continue;
            }
            const Node *child = children[frame.next];
            NodePositions &p = m_positions[child->index()];
            p.start = pos;
            p.lastTextStart = lastTextStart;
            if (child->hasChildren()) {
                stack.push_back({child, 0});
                continue;
            }
            if (child->isText()) {
                lastTextStart = pos;
                pos += child->text().size();
            } else if (child->isElement(Tag::Br)) {
                ++pos;
            }
            p.end = pos;
            if (isLineEnding(child))
                ++pos;
            ++frame.next;
        }
    });
    return m_positions;
}

template<>
IModel<int, QuestionAnswerField>::FieldTable IModel<int, QuestionAnswerField>::initAllFields()
{
    using F = QuestionAnswerField;
    const QVariant none;
    FieldTable fields;
    fields.insert(F::answerId, row("answerId", "id", false, false, -1));
    fields.insert(F::questionId, row("questionId", "questionId", false, false, -1));
    fields.insert(F::sourceId, row("sourceId", "sourceId", false, false, -1));
    fields.insert(F::author, row("author", "author", false, false, none));
    fields.insert(F::answer, row("answer", "answer", false, false, none));
    fields.insert(F::timestamp, row("timestamp", "timestamp", false, false, none));
    fields.insert(F::isHtml, row("isHtml", "isHtml", false, true, false));
    return fields;
}

bool QuestionAnswerPrivate::fromJson(const QJsonObject &json, const char *queryId,
                                     SimpleCrypt *cipher)
{
    using F = QuestionAnswerField;
    JsonFieldReader<QuestionAnswer> reader(json, queryId);
    answerId = reader.read(F::answerId, -1);
    questionId = reader.read(F::questionId, -1);
    sourceId = reader.read(F::sourceId, -1);
    author = reader.read(F::author, QString());
    bool answerRead = false;
    QString text = FieldExtractor::extract<QString>(key(F::answer), json, QString(), queryId,
                                                    &answerRead);

    bool decrypted = true;
    if (answerRead) {
        // A failed decryption gives a null text; a ciphertext that is not Base64 is tried once
        // more as the raw byte form.
        auto rawBytes = [&] {
            return FieldExtractor::extract<QByteArray>(key(F::answer), json, QByteArray(), queryId);
        };
        QString plain;
        if (cipher && !cipher->hasKey()) {
            plain = text;
        } else if (cipher) {
            plain = cipher->decryptToString(text);
            if (plain.isEmpty()) {
                const QString retry = cipher->decryptToString(rawBytes());
                if (!retry.isNull())
                    plain = retry;
            }
        } else {
            const ProjectContext *session = ProjectContext::current();
            plain = session->decrypt(text, false);
            if (plain.isEmpty()) {
                const QString retry = session->decrypt(rawBytes(), false);
                if (!retry.isNull())
                    plain = retry;
            }
        }
        // A text that does not decrypt must not come back as an empty answer that a later save
        // would store over the ciphertext.
        if (plain.isNull() && !text.isEmpty()) {
            decrypted = false;
            qWarning() << "Could not decrypt the text of answer" << answerId << "of source"
                       << sourceId << "to question" << questionId << "; it is marked invalid";
        }
        text = plain;
    }
    answer = QuestionAnswer::removeIllegalCharacters(text);
    timestamp = reader.read(F::timestamp, QDateTime());
    return reader.allRead() && answerRead && decrypted;
}

QuestionAnswer::QuestionAnswer()
    : d(new QuestionAnswerPrivate)
{
}

QuestionAnswer::QuestionAnswer(int answerId, int questionId, int sourceId, const QString &author,
                               const QString &answer, const QDateTime &timestamp)
    : d(new QuestionAnswerPrivate)
{
    d->answerId = answerId;
    d->questionId = questionId;
    d->sourceId = sourceId;
    d->author = author;
    d->answer = answer;
    d->timestamp = timestamp;
    derive();
}

QuestionAnswer::QuestionAnswer(const QJsonObject &json, const char *queryId, SimpleCrypt *cipher)
    : IModel(true, false)
    , d(new QuestionAnswerPrivate)
{
    m_valid = d->fromJson(json, queryId, cipher);
    derive();
}

QuestionAnswer::QuestionAnswer(const QuestionAnswer &other)
    : IModel(other)
    , d(other.d)
{
    shareOrDerive(other);
}

QuestionAnswer::QuestionAnswer(const QuestionAnswer &other, int from, int to)
    : QuestionAnswer(other)
{
    d->offset += from;
    if (!m_derived || !m_derived->document)
        return;

    const Derived &whole = *m_derived;
    auto excerpt = std::make_shared<Derived>();
    excerpt->document = std::make_unique<HtmlDocument>();
    pruneChildren(whole.document->root(), *excerpt->document, excerpt->document->root(),
                  whole.positions(), from, to);
    excerpt->htmlAnswer = excerpt->document->serialize();
    excerpt->textAnswer = plainText(excerpt->document->root(), false);
    d->answer = excerpt->htmlAnswer;
    m_derived = std::move(excerpt);
    m_isHtml = other.m_isHtml;
}

QuestionAnswer &QuestionAnswer::operator=(const QuestionAnswer &other)
{
    if (this == &other)
        return *this;
    IModel::operator=(other);
    d = other.d;
    shareOrDerive(other);
    return *this;
}

QuestionAnswer::~QuestionAnswer() = default;

void QuestionAnswer::shareOrDerive(const QuestionAnswer &other)
{
    // A document parsed from the markup that this value now shares is what deriving would
    // build again.
    if (other.m_derived && other.m_derived->fromMarkup)
        m_derived = other.m_derived;
    else
        derive();
    m_isHtml = other.m_isHtml;
}

void QuestionAnswer::derive()
{
    static const QRegularExpression htmlStart(
        QStringLiteral("^<(html|head|body|p|h\\d{1}|div|header|ol)"));

    const QString previousHtml = m_derived ? m_derived->htmlAnswer : QString();
    m_derived.reset();

    const QString markup = d.constData()->answer;
    const bool wrapped = markup.startsWith(wrapperOpen());
    m_isHtml = !wrapped && htmlStart.match(markup).hasMatch();
    // Plain text is wrapped once; it is not escaped, so markup characters in it stay markup.
    if (!m_isHtml && !wrapped)
        d->answer = wrapperOpen() + markup + QLatin1String("</body>");

    auto derived = std::make_shared<Derived>();
    derived->fromMarkup = true;
    derived->htmlAnswer = previousHtml;
    // Most answers are plain text in the wrapper, which needs no parse of its own.
    const QLatin1String wrapperClose("</body>");
    QString inner;
    if (!m_isHtml && !wrapped)
        inner = markup;
    else if (wrapped && markup.endsWith(wrapperClose))
        inner = markup.mid(wrapperOpen().size(),
                           markup.size() - wrapperOpen().size() - wrapperClose.size());
    if (parsesAsItself(inner))
        derived->document = wrappedTextDocument(inner);
    if (!derived->document) {
        QByteArray utf8 = d.constData()->answer.toUtf8();
        const int zero = utf8.indexOf('\0');
        if (zero >= 0)
            utf8.truncate(zero);
        derived->document = HtmlDocument::parse(utf8);
    }
    if (!derived->document) {
        qDebug() << "Failed to parse HTML";
    } else {
        leaveOutWrapperLineFeeds(*derived->document, d.constData()->answer);
        derived->htmlAnswer = derived->document->serialize();
        derived->textAnswer = plainText(derived->document->body(), false);
    }
    m_derived = std::move(derived);
}

QString QuestionAnswer::getTypeIdentifier()
{
    static const QString word = QStringLiteral("questionAnswer");
    return word;
}

QString QuestionAnswer::removeIllegalCharacters(const QString &text)
{
    QString result = text;
    result.replace(QChar(0x2028), QLatin1Char('\n'));
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.remove(QChar(0x0007));
    result.remove(QChar(0x0008));
    result.remove(QChar(0x0011));
    result.remove(QChar(0x0013));
    result.replace(QChar(0x2029), QLatin1Char('\n'));
    result.replace(QChar(0x000C), QLatin1Char('\n'));
    return result;
}

bool QuestionAnswer::isValid() const
{
    return m_valid;
}

int QuestionAnswer::getId() const
{
    return d->answerId;
}

QStringList QuestionAnswer::toJsonStringList() const
{
    using F = QuestionAnswerField;
    return {
        FieldExtractor::toString(key(F::answerId), d->answerId),
        FieldExtractor::toString(key(F::questionId), d->questionId),
        FieldExtractor::toString(key(F::sourceId), d->sourceId),
        FieldExtractor::toString(key(F::author), d->author),
        FieldExtractor::toString(key(F::answer),
                                 ProjectContext::current()->encrypt(d->answer, false)),
    };
}

QVariant QuestionAnswer::getFieldValue(int field, ValueMode mode) const
{
    switch (static_cast<QuestionAnswerField>(field)) {
    case QuestionAnswerField::answerId:
        return d->answerId;
    case QuestionAnswerField::questionId:
        return d->questionId;
    case QuestionAnswerField::sourceId:
        return d->sourceId;
    case QuestionAnswerField::author:
        return d->author;
    case QuestionAnswerField::answer:
        if (mode == ValueMode::Now)
            return ProjectContext::current()->encrypt(htmlAnswer(), false);
        return htmlAnswer();
    case QuestionAnswerField::timestamp:
        if (mode == ValueMode::Now)
            return QDateTime::currentMSecsSinceEpoch() / 1000;
        return d->timestamp;
    case QuestionAnswerField::isHtml:
        return m_isHtml;
    }
    return QVariant();
}

int QuestionAnswer::answerId() const
{
    return d->answerId;
}
int QuestionAnswer::questionId() const
{
    return d->questionId;
}
int QuestionAnswer::sourceId() const
{
    return d->sourceId;
}
QString QuestionAnswer::author() const
{
    return d->author;
}
QDateTime QuestionAnswer::timestamp() const
{
    return d->timestamp;
}
QString QuestionAnswer::answer() const
{
    return d->answer;
}
int QuestionAnswer::offset() const
{
    return d->offset;
}
bool QuestionAnswer::isHtml() const
{
    return m_isHtml;
}

QString QuestionAnswer::htmlAnswer() const
{
    return m_derived ? m_derived->htmlAnswer : QString();
}

QString QuestionAnswer::textAnswer() const
{
    return m_derived ? m_derived->textAnswer : QString();
}

QString QuestionAnswer::taggedAnswer() const
{
    if (!m_derived || !m_derived->document)
        return QString();
    return plainText(m_derived->document->body(), true);
}

QVector<QuestionAnswer::TextRun> QuestionAnswer::textRuns() const
{
    if (!m_derived || !m_derived->document)
        return {};
    return textRunsOf(m_derived->document->body());
}

int QuestionAnswer::length() const
{
    return textAnswer().size();
}

QString QuestionAnswer::question() const
{
    return ProjectContext::current()->questionText(d->questionId);
}

QString QuestionAnswer::sourceTitle() const
{
    return ProjectContext::current()->sourceTitle(d->sourceId);
}

void QuestionAnswer::setAnswerId(int answerId)
{
    setField(d, &QuestionAnswerPrivate::answerId, answerId);
}

void QuestionAnswer::setQuestionId(int questionId)
{
    setField(d, &QuestionAnswerPrivate::questionId, questionId);
}

void QuestionAnswer::setSourceId(int sourceId)
{
    setField(d, &QuestionAnswerPrivate::sourceId, sourceId);
}

void QuestionAnswer::setAuthor(const QString &author)
{
    setField(d, &QuestionAnswerPrivate::author, author);
}

void QuestionAnswer::setTimestamp(const QDateTime &timestamp)
{
    setField(d, &QuestionAnswerPrivate::timestamp, timestamp);
}

void QuestionAnswer::setAnswer(const QString &answer)
{
    const QString cleaned = removeIllegalCharacters(answer);
    if (cleaned == d->answer)
        return;
    d->answer = cleaned;
    derive();
}
