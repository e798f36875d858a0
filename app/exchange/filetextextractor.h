#pragma once

#include <QString>

// The text of a file imported as a source, chosen by the file's suffix in any letter case: "pdf"
// through PDFTextExtractor (plain text), "rtf" and "docx" through RTFTextExtractor and
// DOCXTextExtractor (rich text), and every other file read as plain text. A text file that
// starts with a byte-order mark is decoded by it (UTF-8, UTF-16 little or big endian); without
// one it is UTF-8 up to its first zero byte. Line ends "\r\n" read as "\n".
class FileTextExtractor
{
public:
    explicit FileTextExtractor(const QString &path);

    // Empty when nothing could be read.
    QString extractText();
    // False once extractText has found a plain text file that does not open.
    bool couldOpen() const { return m_couldOpen; }

    static QString decodeText(const QByteArray &bytes);

private:
    QString m_path;
    bool m_couldOpen = true;
};
