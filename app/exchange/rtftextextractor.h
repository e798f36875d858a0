#pragma once

#include <QString>
#include <QStringList>

// Reads the text of an RTF file in the answers' rich-text form: bold, italic and underlined
// passages between "<b>", "<i>" and "<u>", inside the answers' body element. Made for one file,
// asked once and destroyed.
class RTFTextExtractor
{
public:
    explicit RTFTextExtractor(const QString &rtfPath);

    // Empty when the file cannot be opened or holds no RTF.
    QString extractText();
    // What reading left out or could not keep, in words for the user.
    QStringList notes() const { return m_notes; }

private:
    QString m_rtfPath;
    QStringList m_notes;
};
