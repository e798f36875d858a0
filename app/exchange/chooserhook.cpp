/*
 * Keeps one answer function in a static local, shared by the whole process; an empty one makes
 * answer() return an empty list.
 */
#include "chooserhook.h"

namespace {

ChooserHook::Answer &setAnswer()
{
    static ChooserHook::Answer answer;
    return answer;
}

} // namespace

namespace ChooserHook {

void setAnswerForTesting(const Answer &answer)
{
    setAnswer() = answer;
}

bool isSet()
{
    return static_cast<bool>(setAnswer());
}

QStringList answer(const Request &request)
{
    return isSet() ? setAnswer()(request) : QStringList();
}

} // namespace ChooserHook
