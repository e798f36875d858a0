#include "filetextextractor.h"

#include "docxtextextractor.h"
#include "pdftextextractor.h"
#include "rtftextextractor.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

FileTextExtractor::FileTextExtractor(const QString &path)
    : m_path(path)
{
}

QString FileTextExtractor::extractText()
{
    const QFileInfo info(m_path);
    const QString suffix = info.suffix().toLower();
    const QString absolutePath = info.absoluteFilePath();
    if (suffix == QLatin1String("rtf"))
        return RTFTextExtractor(absolutePath).extractText();
    if (suffix == QLatin1String("docx"))
        return DOCXTextExtractor(absolutePath).extractText();
    if (suffix == QLatin1String("pdf"))
        return PDFTextExtractor(absolutePath).extractText();

    QFile file(m_path);
    m_couldOpen = file.open(QIODevice::ReadOnly);
    if (!m_couldOpen)
        return QString();
    return decodeText(file.readAll());
}

QString FileTextExtractor::decodeText(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xef\xbb\xbf")) {
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xff\xfe")) {
        text = QTextCodec::codecForName("UTF-16LE")->toUnicode(bytes.mid(2));
    } else if (bytes.startsWith("\xfe\xff")) {
        text = QTextCodec::codecForName("UTF-16BE")->toUnicode(bytes.mid(2));
    } else {
        const int zero = bytes.indexOf('\0');
        text = QString::fromUtf8(bytes.constData(), zero >= 0 ? zero : bytes.size());
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}
