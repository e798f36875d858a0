/*
 * Turns a DOCX package into the answers' rich text in two passes: the content types name the main
 * part, then a streaming parse of that part appends text and tags straight to m_output. m_elements
 * is the stack of open elements, m_skipDepth silences whole subtrees, and a formatting element
 * emits its opening tag at once while its closing tag waits for the text to end. The lookup must
 * come first, since readDocumentXml() reads the entry that m_mainPartName holds. Both passes load
 * their entry through readEntry(), which charges one shared inflate budget.
 */
#include "docxtextextractor.h"

#include "boundedzipreader.h"
#include "helper.h"

#include <QDebug>
#include <QXmlStreamReader>

#include <utility>

namespace {

const QString &contentTypesNamespace()
{
    static const QString uri = QStringLiteral(
        "http://schemas.openxmlformats.org/package/2006/content-types");
    return uri;
}

// Compared exactly, letter case included. A template declares another content type for its main
// part, so it yields no text.
const QString &mainPartContentType()
{
    static const QString type = QStringLiteral(
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    return type;
}

// Appends `text` with the characters that would read as markup escaped.
void appendEscaped(QString &output, QStringView text)
{
    const QChar *begin = text.data();
    const QChar *end = begin + text.size();
    // Start of the stretch not yet copied. For "a&b" the loop appends "a", then the entity, and
    // moves this past the sign; the append after the loop adds "b".
    const QChar *run = begin;
    for (const QChar *it = begin; it != end; ++it) {
        const char16_t c = it->unicode();
        if (c != u'&' && c != u'<' && c != u'>')
            continue;
        output.append(run, int(it - run));
        output.append(c == u'&'   ? QLatin1String("&amp;")
                      : c == u'<' ? QLatin1String("&lt;")
                                  : QLatin1String("&gt;"));
        run = it + 1;
    }
    output.append(run, int(end - run));
}

} // namespace

DOCXTextExtractor::DOCXTextExtractor(QString docxPath)
    : m_docxPath(std::move(docxPath))
{
}

QString DOCXTextExtractor::extractText()
{
    // Clears what a parse leaves behind. m_inflated is not reset, so bytes inflated earlier still
    // count against the budget.
    m_output.clear();
    m_pendingClosingTags.clear();
    m_pendingFormats = 0;
    m_elements.clear();
    m_skipDepth = 0;
    m_problem = Problem::None;
    if (m_docxPath.isEmpty())
        return QString();
    m_mainPartName = findDocumentXmlLocation();
    if (m_mainPartName.isEmpty())
        return QString();
    return readDocumentXml();
}

QString DOCXTextExtractor::findDocumentXmlLocation()
{
    QByteArray contentTypes;
    if (!readEntry(QStringLiteral("[Content_Types].xml"), &contentTypes))
        return QString();

    // The PartName of the first Override child of the root Types element that declares the main
    // document part. A Default element alone declares no main part.
    QXmlStreamReader xml(contentTypes);
    // Nesting level of the element just started: 1 is the root, whose name and namespace must
    // match, and 2 its direct children. A parse error also ends the loop, which gives the empty
    // name.
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            qDebug() << "DOCX content types carry a DTD; not read";
            return QString();
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1
                && (xml.name() != QLatin1String("Types")
                    || xml.namespaceUri() != contentTypesNamespace()))
                return QString();
            if (depth == 2 && xml.name() == QLatin1String("Override")
                && xml.namespaceUri() == contentTypesNamespace()
                && xml.attributes().value(QString(), QStringLiteral("ContentType"))
                       == mainPartContentType()) {
                QString name = xml.attributes()
                                   .value(QString(), QStringLiteral("PartName"))
                                   .toString()
                                   .trimmed();
                // Part names are absolute while zip entries have no leading slash:
                // "/word/document.xml" becomes "word/document.xml".
                if (name.startsWith(QLatin1Char('/')))
                    name.remove(0, 1);
                return name;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return QString();
}

QString DOCXTextExtractor::readDocumentXml()
{
    // A missing main part reads as an empty one; one declared too large, or damaged, is not
    // read at all.
    QByteArray document;
    // readEntry() also fails for an entry that is not there, but then leaves m_problem at None.
    // Testing both lets a missing part go on with empty bytes and stops only on a noted problem.
    if (!readEntry(m_mainPartName, &document) && m_problem != Problem::None)
        return QString();
    m_output.reserve(document.size() / 4);

    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            qDebug() << "DOCX main part carries a DTD; not read";
            return QString();
        case QXmlStreamReader::StartElement:
            startElement(elementOf(xml.name()), xml);
            break;
        case QXmlStreamReader::EndElement:
            // The stack already holds what the start tag meant, so the name is not classified
            // again.
            endElement(m_elements.empty() ? Element::Other : m_elements.back());
            break;
        case QXmlStreamReader::Characters:
            characters(xml.text());
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        fatalError(xml);
    // After a parse error the end tags of open elements never arrive, so formatting still pending
    // is closed here to keep the markup balanced.
    closePendingTags();
    return Helper::addBodyTags(m_output);
}

// Sorts by length first, so that most names need one comparison at most. "tab" (3) and "tabs" (4)
// differ in meaning: one writes a tab, the other starts a skipped subtree.
DOCXTextExtractor::Element DOCXTextExtractor::elementOf(QStringView localName)
{
    switch (localName.size()) {
    case 1:
        switch (localName.front().unicode()) {
        case u'p':
            return Element::Paragraph;
        case u'r':
            return Element::Run;
        case u't':
            return Element::Text;
        case u'b':
            return Element::Bold;
        case u'i':
            return Element::Italic;
        case u'u':
            return Element::Underline;
        default:
            return Element::Other;
        }
    case 2:
        if (localName == u"br")
            return Element::Break;
        if (localName == u"cr")
            return Element::CarriageReturn;
        return Element::Other;
    case 3:
        if (localName == u"tab")
            return Element::Tab;
        if (localName == u"pPr")
            return Element::ParagraphProperties;
        if (localName == u"rPr")
            return Element::RunProperties;
        return Element::Other;
    case 4:
        return localName == u"tabs" ? Element::TabStops : Element::Other;
    case 7:
        return localName == u"delText" ? Element::DeletedText : Element::Other;
    case 9:
        return localName == u"instrText" ? Element::FieldInstruction : Element::Other;
    default:
        return Element::Other;
    }
}

void DOCXTextExtractor::startElement(Element element, const QXmlStreamReader &xml)
{
    // Read before the push, or the element would be its own parent. It tells a paragraph mark's
    // run properties from those of a real run.
    const Element parent = m_elements.empty() ? Element::Other : m_elements.back();
    m_elements.push_back(element);
    if (m_skipDepth > 0) {
        // Counts every level inside the skipped element so that its own end brings the depth back
        // to 0. A "tabs" holding one "tab" goes 1, 2, 1, 0, and the inner tab writes nothing.
        ++m_skipDepth;
        return;
    }
    // Tab-stop definitions, deleted text, field instructions and the paragraph mark's formatting
    // are no part of the text.
    if (element == Element::TabStops || element == Element::DeletedText
        || element == Element::FieldInstruction
        || (element == Element::RunProperties && parent == Element::ParagraphProperties)) {
        m_skipDepth = 1;
        return;
    }
    switch (element) {
    case Element::Break:
    case Element::CarriageReturn:
        m_output += QLatin1Char('\n');
        break;
    case Element::Tab:
        m_output += QLatin1Char('\t');
        break;
    case Element::Bold:
        openFormat(xml, 1, QLatin1String("<b>"), QLatin1String("</b>"));
        break;
    case Element::Italic:
        openFormat(xml, 2, QLatin1String("<i>"), QLatin1String("</i>"));
        break;
    case Element::Underline:
        openFormat(xml, 4, QLatin1String("<u>"), QLatin1String("</u>"));
        break;
    default:
        break;
    }
}

void DOCXTextExtractor::endElement(Element element)
{
    // Popped even while skipping, because startElement() pushes skipped elements too; otherwise
    // later parents would be wrong.
    if (!m_elements.empty())
        m_elements.pop_back();
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    switch (element) {
    case Element::Paragraph:
        m_output += QLatin1String("\n\n");
        break;
    case Element::Text:
    case Element::Run:
        // A run's formatting ends with its text, and at the latest with the run itself.
        closePendingTags();
        break;
    default:
        break;
    }
}

void DOCXTextExtractor::characters(QStringView text)
{
    if (m_skipDepth == 0)
        appendEscaped(m_output, text);
}

void DOCXTextExtractor::fatalError(const QXmlStreamReader &xml)
{
    // Only logs. m_problem keeps its value and the caller returns the text gathered so far.
    qDebug().noquote() << QStringLiteral("Parse error at line %1, column %2: %3")
                              .arg(xml.lineNumber())
                              .arg(xml.columnNumber())
                              .arg(xml.errorString());
}

// Writes the opening tag as soon as the property is met, which works because a run's properties
// come before its text.
void DOCXTextExtractor::openFormat(const QXmlStreamReader &xml, quint8 format,
                                   QLatin1String openTag, QLatin1String closeTag)
{
    // Once per run: the closing tags wait for its end, whatever the properties repeat.
    if (m_pendingFormats & format)
        return;
    // A value of "0", "false", "off" or "none" switches the formatting off.
    QStringRef value;
    // A named copy, because value refers to a string inside it and is still used after the loop.
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == QLatin1String("val")) {
            value = attribute.value();
            break;
        }
    }
    // An element without the attribute leaves value null, which matches none of these and so
    // switches the formatting on. An "off" value leaves the bit clear.
    if (value == QLatin1String("0") || value == QLatin1String("false")
        || value == QLatin1String("off") || value == QLatin1String("none"))
        return;
    m_output += openTag;
    // Prepending gives the reverse order: bold then italic leaves the italic closing tag before
    // the bold one, with m_pendingFormats at 1 | 2 = 3.
    m_pendingClosingTags.prepend(closeTag);
    m_pendingFormats |= format;
}

void DOCXTextExtractor::closePendingTags()
{
    // The end of the text usually closes the tags, so the run's end finds nothing left to do.
    if (m_pendingClosingTags.isEmpty())
        return;
    m_output += m_pendingClosingTags;
    m_pendingClosingTags.clear();
    // Cleared together with the tags, or the next run could not open the same formats.
    m_pendingFormats = 0;
}

bool DOCXTextExtractor::readEntry(const QString &entryName, QByteArray *data)
{
    // A package that cannot be read counts as one without the entry.
    BoundedZipReader reader(m_docxPath);
    const BoundedZipReader::Entry *entry = reader.find(entryName);
    if (!entry)
        return false;
    // Never negative, even once the budget is used up. With a budget of 1000 bytes and 300
    // inflated, the next part may take 700, or MaxPartSize if that is smaller.
    const qint64 left = qMax<qint64>(m_budget - m_inflated, 0);
    switch (reader.read(*entry, qMin(MaxPartSize, left), data)) {
    case BoundedZipReader::Status::Read:
        break;
    case BoundedZipReader::Status::TooLarge:
        qDebug() << "DOCX part too large:" << entryName << entry->size;
        // The limit passed to read() was the smaller of two, so the declared size tells which one
        // was hit.
        m_problem = entry->size > quint64(MaxPartSize) ? Problem::TooLarge : Problem::OverBudget;
        return false;
    default:
        qDebug() << "DOCX part damaged:" << entryName;
        // Work spent on a damaged part still counts against the budget. The size must be added
        // before clear() makes it 0.
        m_inflated += data->size();
        data->clear();
        m_problem = Problem::Damaged;
        return false;
    }
    // Charged before the cut at the first zero byte, so the budget sees the full inflated size.
    m_inflated += data->size();
    const int zero = data->indexOf('\0');
    if (zero >= 0)
        data->truncate(zero);
    return true;
}
