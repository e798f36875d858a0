#pragma once

#include <QString>
#include <QStringList>

// The text of a file imported as a source, chosen by the file's suffix in any letter case: "pdf"
// through PDFTextExtractor (plain text), "rtf" and "docx" through RTFTextExtractor and
// DOCXTextExtractor (rich text), and every other file read as plain text (decodeText).
class FileTextExtractor
{
public:
    explicit FileTextExtractor(const QString &path);

    // Empty when nothing could be read.
    QString extractText();
    // False once extractText has found a plain text file that does not open.
    bool couldOpen() const { return m_couldOpen; }
    // Whether the text is in the answers' rich-text form (RTF and DOCX files) rather than plain.
    bool isRichText() const { return m_richText; }
    // What reading the file left out, replaced or had to guess, in words for the user; empty when
    // the text is the file's as it stands.
    QStringList notes() const { return m_notes; }

    // The text of a plain text file. A byte-order mark names the encoding (UTF-8, UTF-16 little
    // or big endian). Without one, bytes whose every other byte is mostly zero are UTF-16, bytes
    // that are valid UTF-8 are UTF-8, and any other bytes are Windows-1252 (what such files
    // almost always are). Zero characters and the other control characters that an answer does
    // not keep (bell, backspace, DC1, DC3) are left out, the text after them kept; line ends
    // "\r\n" read as "\n". Each guess and each loss is added to notes.
    static QString decodeText(const QByteArray &bytes, QStringList *notes = nullptr);
    // The characters of the bytes as decodeText finds them, every one kept as it stands.
    static QString decodeBytes(const QByteArray &bytes, QStringList *notes = nullptr);
    // The characters that an answer does not keep, left out of an imported text; their number
    // is added to notes.
    static QString withoutDroppedControls(const QString &text, QStringList *notes);

private:
    QString m_path;
    QStringList m_notes;
    bool m_couldOpen = true;
    bool m_richText = false;
};
