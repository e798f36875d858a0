#pragma once

#include <QString>
#include <QStringList>

// The argument forms of the filtered queries. Every string value goes through the entity model's
// escaper; numbers are written in signed decimal.
namespace QueryArguments {

// name:12
QString integer(const QString &name, int value);
// name:"text"
QString string(const QString &name, const QString &value);

// Appends the criterion fieldName: "..." operator: "..." value: "..." and, unless the key id is
// -1, keyId: n; appends nothing when the field name, the operator or the value is empty.
void appendCriterion(QStringList *arguments, const QString &fieldName, const QString &op,
                     const QString &value, int keyId);

} // namespace QueryArguments
