/*
 * Forms GraphQL argument texts through FieldExtractor, so that quoting is not repeated in each
 * query class.
 */
#include "queryarguments_p.h"

#include "fieldextractor.h"

namespace QueryArguments {

QString integer(const QString &name, int value)
{
    return FieldExtractor::toString(name, value);
}

QString string(const QString &name, const QString &value)
{
    return FieldExtractor::toString(name, value);
}

void appendCriterion(QStringList *arguments, const QString &fieldName, const QString &op,
                     const QString &value, int keyId)
{
    // Tested before the first append, so a criterion goes in whole or not at all.
    if (fieldName.isEmpty() || op.isEmpty() || value.isEmpty())
        return;
    arguments->append(QLatin1String("fieldName: ") + FieldExtractor::quote(fieldName));
    arguments->append(QLatin1String("operator: ") + FieldExtractor::quote(op));
    arguments->append(QLatin1String("value: ") + FieldExtractor::quote(value));
    // -1 stands for no key; 0 would still be written, as "keyId: 0".
    if (keyId != -1)
        arguments->append(QLatin1String("keyId: ") + QString::number(keyId));
}

} // namespace QueryArguments
