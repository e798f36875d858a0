#pragma once

// Stores a field of an entity's shared record only when the new value differs. Through a
// QSharedDataPointer the write detaches first (copy on write); through a
// QExplicitlySharedDataPointer it changes the record that every copy sees.
template<typename Pointer, typename Record, typename Value, typename NewValue>
void setField(Pointer &d, Value Record::*member, const NewValue &value)
{
    if (!(d.constData()->*member == value))
        d.data()->*member = value;
}
