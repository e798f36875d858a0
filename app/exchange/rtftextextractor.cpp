/*
 * Loads the whole RTF file into a temporary text document and converts that to the answers'
 * markup; an unopenable file or a refused read gives an empty string.
 */
#include "rtftextextractor.h"

#include "helper.h"
#include "rtfdocumentreader.h"

#include <QFile>
#include <QTextDocument>

RTFTextExtractor::RTFTextExtractor(const QString &rtfPath)
    : m_rtfPath(rtfPath)
{
}

QString RTFTextExtractor::extractText()
{
    QFile file(m_rtfPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextDocument document;
    if (!RtfDocumentReader::read(file.readAll(), &document, &m_notes))
        return QString();
    return Helper::convertDocToRichtText(&document);
}
