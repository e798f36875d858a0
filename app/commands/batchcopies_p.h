#pragma once

#include <QList>

// Gives each value of the list a record of its own, in order, up to the first invalid one; false
// when there is one.
template<typename T>
bool detachUntilInvalid(QList<T> &values)
{
    for (T &value : values) {
        if (!value.isValid())
            return false;
        value.detach();
    }
    return true;
}
