#include "projectcontext.h"

#include <atomic>

namespace {

// No password, no questions, no sources: texts pass through unchanged.
class EmptyProjectContext final : public ProjectContext
{
public:
    QString encrypt(const QString &text, bool) const override { return text; }
    QString decrypt(const QString &text, bool) const override { return text; }
    QString decrypt(const QByteArray &data, bool) const override { return QString::fromUtf8(data); }
    QString questionText(int) const override { return QString(); }
    QString sourceTitle(int) const override { return QString(); }
};

const EmptyProjectContext s_empty;
std::atomic<const ProjectContext *> s_current{nullptr};

} // namespace

const ProjectContext *ProjectContext::current()
{
    const ProjectContext *context = s_current.load();
    return context ? context : &s_empty;
}

void ProjectContext::install(const ProjectContext *context)
{
    s_current.store(context);
}
