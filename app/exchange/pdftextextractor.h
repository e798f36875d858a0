#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

// Reads the text of a PDF file through the converter pdftotext: the one under
// "../Resources/pdftotext/" beside the program, else the one on the search path. The conversion
// runs on the global thread pool while extractText waits in a local event loop, so the caller's
// thread keeps painting and handling input. Made for one file, asked once and destroyed; the
// destructor removes the converter's output with the extractor's temporary folder.
class PDFTextExtractor : public QObject
{
    Q_OBJECT

public:
    // A converter that runs longer than this is ended and gives the empty text.
    static constexpr int DefaultTimeLimit = 120 * 1000;

    explicit PDFTextExtractor(const QString &pdfPath, QObject *parent = nullptr);
    ~PDFTextExtractor() override;

    // The converted text with leading and trailing white space removed; empty when the converter
    // cannot run, fails, or outlasts its time limit.
    QString extractText();
    void doExtractText(const QString &pdfPath, const QString &txtPath);

    QString converterPath() const { return m_converterPath; }
    // For tests: another converter program and a shorter time limit (milliseconds).
    void setConverterPath(const QString &path) { m_converterPath = path; }
    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }

signals:
    void extracted(int exitCode, const QString &text);

private slots:
    void onExtracted(int exitCode, const QString &text);

private:
    int m_exitCode = 0;
    QString m_converterPath;
    QString m_pdfPath;
    QString m_outputPath;
    QString m_text;
    QTemporaryDir m_temporaryFolder;
    QEventLoop m_eventLoop;
    QFuture<void> m_conversion;
    int m_timeLimit = DefaultTimeLimit;
};
