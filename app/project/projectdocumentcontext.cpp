/*
 * Keeps one process-wide pointer to the installed context in an atomic, with a static empty
 * context answering while that pointer is null.
 */
#include "projectdocumentcontext.h"

#include <atomic>

namespace {

// No session: no service client.
class EmptyProjectDocumentContext final : public ProjectDocumentContext
{
public:
    const DataHelper *serviceClient() const override { return nullptr; }
};

const EmptyProjectDocumentContext s_empty;
std::atomic<const ProjectDocumentContext *> s_current{nullptr};

} // namespace

const ProjectDocumentContext *ProjectDocumentContext::current()
{
    const ProjectDocumentContext *context = s_current.load();
    return context ? context : &s_empty;
}

void ProjectDocumentContext::install(const ProjectDocumentContext *context)
{
    // Only the pointer is kept, so the context must outlive its installation.
    s_current.store(context);
}
