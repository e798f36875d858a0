#include "docxtextextractor.h"

#include "helper.h"

#include <QDebug>
#include <QXmlStreamReader>
#include <QtGui/private/qzipreader_p.h>

#include <utility>

namespace {

const QString &contentTypesNamespace()
{
    static const QString uri = QStringLiteral(
        "http://schemas.openxmlformats.org/package/2006/content-types");
    return uri;
}

const QString &mainPartContentType()
{
    static const QString type = QStringLiteral(
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    return type;
}

enum class EntryRead { Read, Missing, TooLarge };

// The bytes of one zip entry up to its first zero byte. A package that cannot be read counts as
// one without the entry.
EntryRead readEntry(const QString &packagePath, const QString &entryName, QByteArray *data)
{
    QZipReader reader(packagePath);
    if (!reader.isReadable() || reader.status() != QZipReader::NoError)
        return EntryRead::Missing;
    bool found = false;
    const QVector<QZipReader::FileInfo> entries = reader.fileInfoList();
    for (const QZipReader::FileInfo &entry : entries) {
        if (entry.isFile && entry.filePath == entryName) {
            if (entry.size > DOCXTextExtractor::MaxPartSize) {
                qDebug() << "DOCX part too large:" << entryName << entry.size;
                return EntryRead::TooLarge;
            }
            found = true;
            break;
        }
    }
    if (!found)
        return EntryRead::Missing;
    *data = reader.fileData(entryName);
    reader.close();
    const int zero = data->indexOf('\0');
    if (zero >= 0)
        data->truncate(zero);
    return EntryRead::Read;
}

// Appends `text` with the characters that would read as markup escaped.
void appendEscaped(QString &output, QStringView text)
{
    const QChar *begin = text.data();
    const QChar *end = begin + text.size();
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
    m_output.clear();
    m_pendingClosingTags.clear();
    m_elements.clear();
    m_skipDepth = 0;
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
    if (readEntry(m_docxPath, QStringLiteral("[Content_Types].xml"), &contentTypes)
        != EntryRead::Read)
        return QString();

    // The PartName of the first Override child of the root Types element that declares the main
    // document part. A Default element alone declares no main part.
    QXmlStreamReader xml(contentTypes);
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
    // A missing main part reads as an empty one; one declared too large is not read at all.
    QByteArray document;
    if (readEntry(m_docxPath, m_mainPartName, &document) == EntryRead::TooLarge)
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
    closePendingTags();
    return Helper::addBodyTags(m_output);
}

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
    const Element parent = m_elements.empty() ? Element::Other : m_elements.back();
    m_elements.push_back(element);
    if (m_skipDepth > 0) {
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
        openFormat(xml, QLatin1String("<b>"), QLatin1String("</b>"));
        break;
    case Element::Italic:
        openFormat(xml, QLatin1String("<i>"), QLatin1String("</i>"));
        break;
    case Element::Underline:
        openFormat(xml, QLatin1String("<u>"), QLatin1String("</u>"));
        break;
    default:
        break;
    }
}

void DOCXTextExtractor::endElement(Element element)
{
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
    qDebug().noquote() << QStringLiteral("Parse error at line %1, column %2: %3")
                              .arg(xml.lineNumber())
                              .arg(xml.columnNumber())
                              .arg(xml.errorString());
}

void DOCXTextExtractor::openFormat(const QXmlStreamReader &xml, QLatin1String openTag,
                                   QLatin1String closeTag)
{
    // A value of "0", "false", "off" or "none" switches the formatting off.
    QStringRef value;
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == QLatin1String("val")) {
            value = attribute.value();
            break;
        }
    }
    if (value == QLatin1String("0") || value == QLatin1String("false")
        || value == QLatin1String("off") || value == QLatin1String("none"))
        return;
    m_output += openTag;
    m_pendingClosingTags.prepend(closeTag);
}

void DOCXTextExtractor::closePendingTags()
{
    if (m_pendingClosingTags.isEmpty())
        return;
    m_output += m_pendingClosingTags;
    m_pendingClosingTags.clear();
}
