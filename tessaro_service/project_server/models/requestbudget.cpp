#include "requestbudget.h"

namespace tessaro::models {

namespace {

thread_local const RequestBudget *currentBudget = nullptr;

} // namespace

const RequestBudget *RequestBudget::current()
{
    return currentBudget;
}

RequestBudget::Scope::Scope(const RequestBudget &budget)
    : m_previous(currentBudget)
{
    currentBudget = &budget;
}

RequestBudget::Scope::~Scope()
{
    currentBudget = m_previous;
}

} // namespace tessaro::models
