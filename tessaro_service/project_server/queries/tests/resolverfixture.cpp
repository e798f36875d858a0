#include "resolverfixture.h"

namespace tessaro::testing {

void ResolverFixture::SetUp()
{
    m_project = std::make_unique<ServiceProject>(GetParam(), ServiceProject::Opening::Request);
}

void ResolverFixture::TearDown()
{
    m_project.reset();
}

} // namespace tessaro::testing
