#pragma once

#include <QString>

#include <limits>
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
// A run gives each of the three tags once, however often its properties repeat the element.
//
// Made for one file, asked once (extractText) and destroyed. A missing package, one that is no
// zip archive, or one whose "[Content_Types].xml" declares no main part by an Override gives the
// empty text; so does a part that carries a DTD (no entity is ever read or expanded), that
// declares itself larger than MaxPartSize, or that is damaged: parts are inflated without
// trusting their headers, and one that inflates to more or less than it declares is damaged.
// Malformed markup ends the reading: the result is the body element around the text read until
// then.
class DOCXTextExtractor
{
public:
    // Parts whose declared (uncompressed) size is above this are not read.
    static constexpr qint64 MaxPartSize = 100 * 1024 * 1024;

    // Why a package gave no text, where the package is at fault.
    enum class Problem { None, Damaged, TooLarge, OverBudget };

    explicit DOCXTextExtractor(QString docxPath);

    // The most that the parts read may inflate to together (each part MaxPartSize at most in
    // any case): a package inside an archive counts against the archive's budget. A part
    // declared larger than what is left is not read (OverBudget).
    void setInflateBudget(qint64 bytes) { m_budget = bytes; }
    // The bytes inflated so far.
    qint64 inflatedBytes() const { return m_inflated; }
    Problem problem() const { return m_problem; }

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
    void openFormat(const QXmlStreamReader &xml, quint8 format, QLatin1String openTag,
                    QLatin1String closeTag);
    void closePendingTags();
    // The entry's bytes up to its first zero byte; false (with the problem noted) when the
    // package or the entry cannot be read.
    bool readEntry(const QString &entryName, QByteArray *data);

    QString m_output;
    QString m_docxPath;
    QString m_mainPartName;
    // Closing tags waiting for the end of the current text element, innermost first, and the
    // formats (bits 1 bold, 2 italic, 4 underline) that they close.
    QString m_pendingClosingTags;
    quint8 m_pendingFormats = 0;
    qint64 m_budget = std::numeric_limits<qint64>::max();
    qint64 m_inflated = 0;
    Problem m_problem = Problem::None;
    // The open elements, the innermost last.
    std::vector<Element> m_elements;
    // Depth inside an element whose content is left out (0 when outside any).
    int m_skipDepth = 0;
};
