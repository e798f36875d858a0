#pragma once

#include <QString>

#include <vector>

class QXmlStreamReader;

// Reads the text of a DOCX package's main document part in the answers' rich-text form: the
// text with "<b>", "<i>" and "<u>" around formatted runs, a line feed for each line or page
// break, a tab for each tab, two line feeds after each paragraph, all inside the answers' body
// element. The text's own "&", "<" and ">" are escaped, so the result is well-formed markup that
// reads back as typed: a run's tags close in reverse order at the end of its text (at the latest
// with the run), a bold, italic or underline element valued "0", "false", "off" or "none" adds
// no tag, and deleted text, field instructions, tab-stop definitions and the formatting of
// paragraph marks are left out.
//
// Made for one file, asked once (extractText) and destroyed. A missing package, one that is no
// zip archive, or one whose "[Content_Types].xml" declares no main part by an Override gives the
// empty text; so does a part that carries a DTD (no entity is ever read or expanded) or that
// declares itself larger than MaxPartSize. Malformed markup ends the reading: the result is the
// body element around the text read until then.
class DOCXTextExtractor
{
public:
    // Parts whose declared (uncompressed) size is above this are not read.
    static constexpr qint64 MaxPartSize = 100 * 1024 * 1024;

    explicit DOCXTextExtractor(QString docxPath);

    QString extractText();
    // The zip entry name of the main document part (without a leading "/"), empty when the
    // content types name none.
    QString findDocumentXmlLocation();
    // Parses the main part and returns the body element around the text; empty when the part
    // carries a DTD or is declared larger than MaxPartSize.
    QString readDocumentXml();

private:
    // What an element means to the extraction, by its local name (namespaces are not consulted).
    enum class Element {
        Other,
        Paragraph,
        ParagraphProperties,
        RunProperties,
        Run,
        Text,
        Bold,
        Italic,
        Underline,
        Tab,
        Break,
        CarriageReturn,
        TabStops,
        DeletedText,
        FieldInstruction
    };

    static Element elementOf(QStringView localName);
    void startElement(Element element, const QXmlStreamReader &xml);
    void endElement(Element element);
    void characters(QStringView text);
    void fatalError(const QXmlStreamReader &xml);
    void openFormat(const QXmlStreamReader &xml, QLatin1String openTag, QLatin1String closeTag);
    void closePendingTags();

    QString m_output;
    QString m_docxPath;
    QString m_mainPartName;
    // Closing tags waiting for the end of the current text element, innermost first.
    QString m_pendingClosingTags;
    // The open elements, the innermost last.
    std::vector<Element> m_elements;
    // Depth inside an element whose content is left out (0 when outside any).
    int m_skipDepth = 0;
};
