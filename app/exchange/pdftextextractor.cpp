/*
 * Converts a PDF to text by running pdftotext on a pool thread and reading back the UTF-8 file it
 * writes into a temporary folder. extractText starts the worker and waits in a local event loop;
 * doExtractText runs the process and emits extracted, and onExtracted then stores the result and
 * ends that loop on the caller's thread. The worker reads the converter path and time limit from
 * the object, so both must be set before extractText is called.
 */
#include "pdftextextractor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

// The converter beside the program, else the one on the search path.
QString findConverter()
{
    const QString bundled = QCoreApplication::applicationDirPath() + QDir::separator()
                            + QStringLiteral("../Resources/pdftotext/pdftotext");
    if (QFileInfo(bundled).isExecutable())
        return bundled;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    return onPath.isEmpty() ? bundled : onPath;
}

} // namespace

PDFTextExtractor::PDFTextExtractor(const QString &pdfPath, QObject *parent)
    : QObject(parent)
    , m_converterPath(findConverter())
    , m_pdfPath(pdfPath)
{
    qDebug() << "pdftotext:" << m_converterPath;
    m_outputPath = QStringLiteral("%1%2%3.txt")
                       .arg(m_temporaryFolder.path(), QDir::separator())
                       .arg(QDateTime::currentMSecsSinceEpoch());
    // The signal comes from a pool thread while this object lives in the thread that made it, so
    // the slot call is queued. Even when the worker finishes before exec starts, the call that
    // quits the loop waits in the queue and is not lost.
    connect(this, &PDFTextExtractor::extracted, this, &PDFTextExtractor::onExtracted);
}

PDFTextExtractor::~PDFTextExtractor()
{
    // The worker may still be returning from its last signal.
    m_conversion.waitForFinished();
}

QString PDFTextExtractor::extractText()
{
    if (!m_temporaryFolder.isValid())
        return QString();
    m_conversion = QtConcurrent::run(this, &PDFTextExtractor::doExtractText, m_pdfPath,
                                     m_outputPath);
    m_eventLoop.exec();
    m_conversion.waitForFinished();
    return m_text;
}

void PDFTextExtractor::doExtractText(const QString &pdfPath, const QString &txtPath)
{
    QProcess converter;
    converter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    converter.setStandardOutputFile(QProcess::nullDevice());
    converter.start(m_converterPath,
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, txtPath});
    // -2 stands for a converter that did not start and -1 for one that crashed or was killed; only
    // 0 lets the output file be read.
    int exitCode = -2;
    if (converter.waitForStarted()) {
        if (converter.waitForFinished(m_timeLimit)) {
            exitCode = converter.exitStatus() == QProcess::NormalExit ? converter.exitCode() : -1;
        } else {
            qDebug() << "pdftotext outlasted its time limit";
            converter.kill();
            converter.waitForFinished();
            exitCode = -1;
        }
    }
    qDebug() << "pdftotext exit code:" << exitCode;

    QString text;
    if (exitCode == 0) {
        QFile output(txtPath);
        if (output.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qDebug() << "opened";
            // A zero character would end the answer where it stands: it is left out.
            text = QString::fromUtf8(output.readAll().replace('\0', QByteArray()));
        }
    }
    emit extracted(exitCode, text.trimmed());
}

void PDFTextExtractor::onExtracted(int exitCode, const QString &text)
{
    m_exitCode = exitCode;
    m_text = text;
    m_eventLoop.quit();
}
