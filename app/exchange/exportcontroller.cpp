/*
 * Holds the one unowned controller pointer in a function-local static, null until install() sets
 * it.
 */
#include "exportcontroller.h"

namespace {

ExportController *&installed()
{
    static ExportController *controller = nullptr;
    return controller;
}

} // namespace

ExportController *ExportController::current()
{
    return installed();
}

void ExportController::install(ExportController *controller)
{
    installed() = controller;
}
