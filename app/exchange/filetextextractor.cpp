/*
 * Picks a reader by file name suffix: RTF, DOCX and PDF go to their own extractors, and other
 * files are decoded here as plain text. Plain bytes pass through decodeBytes(), which chooses the
 * encoding, then line ends are unified and certain control characters dropped. Each of these steps
 * may append a remark to the notes, and callers of decodeText() may pass null to do without them.
 */
#include "filetextextractor.h"

#include "docxtextextractor.h"
#include "pdftextextractor.h"
#include "rtftextextractor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>

namespace {

// A count of 0 or more replaces %n in the text and selects the plural form; -1 means that there is
// no count.
QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("FileTextExtractor", text, nullptr, n);
}

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

// UTF-16 without a byte-order mark: most texts are mostly ASCII, whose UTF-16 units each carry
// one zero byte, on the same side of every pair; other encodings have almost no zero bytes.
Encoding zeroBytesEncoding(const QByteArray &bytes)
{
    const int pairs = bytes.size() / 2;
    // UTF-16 comes in whole pairs, so an odd byte count rules it out.
    if (pairs == 0 || bytes.size() % 2 != 0)
        return Encoding::Utf8;
    int even = 0;
    int odd = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == 0)
            ++(i % 2 == 0 ? even : odd);
    }
    // One side needs zeros in at least 30% of the pairs and the other in under 5%. "Hello" in
    // little endian has 5 pairs with 5 odd zeros and no even ones: 50 >= 15 and 0 < 5.
    if (odd * 10 >= pairs * 3 && even * 20 < pairs)
        return Encoding::Utf16LittleEndian;
    if (even * 10 >= pairs * 3 && odd * 20 < pairs)
        return Encoding::Utf16BigEndian;
    return Encoding::Utf8;
}

QString decode(const char *codecName, const char *data, int size, int *invalid)
{
    // Collects the count of invalid characters. A sequence cut off at the end is reported as
    // remaining instead, and adds one to the count.
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName(codecName)->toUnicode(data, size, &state);
    *invalid = state.invalidChars + (state.remainingChars > 0 ? 1 : 0);
    return text;
}

} // namespace

FileTextExtractor::FileTextExtractor(const QString &path)
    : m_path(path)
{
}

QString FileTextExtractor::extractText()
{
    const QFileInfo info(m_path);
    // Lower-cased so that "A.DOCX" and "a.docx" are treated alike. The content is not consulted.
    const QString suffix = info.suffix().toLower();
    const QString absolutePath = info.absoluteFilePath();
    m_notes.clear();
    m_richText = suffix == QLatin1String("rtf") || suffix == QLatin1String("docx");
    if (suffix == QLatin1String("rtf")) {
        RTFTextExtractor extractor(absolutePath);
        const QString text = extractor.extractText();
        m_notes = extractor.notes();
        return text;
    }
    if (suffix == QLatin1String("docx"))
        return DOCXTextExtractor(absolutePath).extractText();
    if (suffix == QLatin1String("pdf"))
        return PDFTextExtractor(absolutePath).extractText();

    QFile file(m_path);
    // In this method only the plain-text path sets m_couldOpen.
    m_couldOpen = file.open(QIODevice::ReadOnly);
    if (!m_couldOpen)
        return QString();
    return decodeText(file.readAll(), &m_notes);
}

QString FileTextExtractor::decodeText(const QByteArray &bytes, QStringList *notes)
{
    QString text = decodeBytes(bytes, notes);
    // Only the pair is replaced; a lone carriage return stays.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return withoutDroppedControls(text, notes);
}

QString FileTextExtractor::decodeBytes(const QByteArray &bytes, QStringList *notes)
{
    Encoding encoding = Encoding::Utf8;
    int skip = 0;
    // A byte-order mark decides the encoding outright and is skipped. Only without one are the
    // zero bytes counted, and a UTF-16 result is then noted as a guess.
    if (bytes.startsWith("\xef\xbb\xbf")) {
        skip = 3;
    } else if (bytes.startsWith("\xff\xfe")) {
        encoding = Encoding::Utf16LittleEndian;
        skip = 2;
    } else if (bytes.startsWith("\xfe\xff")) {
        encoding = Encoding::Utf16BigEndian;
        skip = 2;
    } else {
        encoding = zeroBytesEncoding(bytes);
        if (encoding == Encoding::Utf16LittleEndian && notes)
            notes->append(tr("read as UTF-16 (little endian)"));
        else if (encoding == Encoding::Utf16BigEndian && notes)
            notes->append(tr("read as UTF-16 (big endian)"));
    }

    const char *data = bytes.constData() + skip;
    const int size = bytes.size() - skip;
    int invalid = 0;
    QString text;
    switch (encoding) {
    case Encoding::Utf8:
        text = decode("UTF-8", data, size, &invalid);
        // Without a byte-order mark, bytes that are not UTF-8 are a single-byte text.
        if (invalid > 0 && skip == 0) {
            // Overwrites invalid, so the check at the end judges this second reading. The bytes 63
            // 61 66 E9 end in an unfinished UTF-8 sequence, which counts as 1 invalid, and are
            // read again as "café".
            text = decode("windows-1252", data, size, &invalid);
            if (notes)
                notes->append(tr("not UTF-8: read as Windows-1252"));
        }
        break;
    case Encoding::Utf16LittleEndian:
        text = decode("UTF-16LE", data, size, &invalid);
        break;
    case Encoding::Utf16BigEndian:
        text = decode("UTF-16BE", data, size, &invalid);
        break;
    }
    if (invalid > 0 && notes)
        notes->append(tr("%n character(s) that could not be read replaced by \"\uFFFD\"", invalid));
    return text;
}

QString FileTextExtractor::withoutDroppedControls(const QString &text, QStringList *notes)
{
    // Works on decoded characters, not bytes, since ordinary UTF-16 text is full of zero bytes.
    // Tabs, line feeds and carriage returns are kept.
    auto dropped = [](QChar c) {
        const ushort u = c.unicode();
        return u == 0 || u == 0x07 || u == 0x08 || u == 0x11 || u == 0x13;
    };
    // Text with nothing to drop is returned as it is and adds no note, so the count noted below is
    // at least 1.
    if (std::none_of(text.cbegin(), text.cend(), dropped))
        return text;
    QString kept;
    kept.reserve(text.size());
    int count = 0;
    for (const QChar c : text) {
        if (dropped(c))
            ++count;
        else
            kept.append(c);
    }
    if (notes)
        notes->append(
            tr("%n control character(s) left out (zero, bell, backspace, DC1, DC3)", count));
    return kept;
}
