#pragma once

#include "datahelper.h"
#include "projectdocumentcontext.h"

namespace tessaro::bench {

// The context of the whole-project documents while it lives: they reach the local service
// through the benchmark's client.
class DocumentContext final : public ProjectDocumentContext
{
public:
    explicit DocumentContext(const DataHelper *client)
        : m_client(client)
    {
        install(this);
    }
    ~DocumentContext() override { install(nullptr); }
    DocumentContext(const DocumentContext &) = delete;
    DocumentContext &operator=(const DocumentContext &) = delete;

    const DataHelper *serviceClient() const override { return m_client; }

private:
    const DataHelper *m_client;
};

} // namespace tessaro::bench
