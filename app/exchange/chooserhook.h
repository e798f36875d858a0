#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The answers of the file and folder choosers, for tests: while an answer is set, the code that
// would show a platform chooser asks it instead and takes its paths (an empty list for a
// cancelled chooser). Without an answer the choosers are shown as usual.
namespace ChooserHook {

enum class Kind { OpenFiles, OpenFile, SaveFile, Folder };

struct Request
{
    Kind kind;
    QString caption;
    QString folder;
    QString filter;
};

using Answer = std::function<QStringList(const Request &)>;

// Replaces the answer; an empty function removes it.
void setAnswerForTesting(const Answer &answer);
bool isSet();
// The set answer's paths for the request; empty when none is set.
QStringList answer(const Request &request);

} // namespace ChooserHook
