#pragma once

template<typename K>
class KeyVariantValueModelList;

// Told by a key-value list each time the list has reloaded its rows.
template<typename K>
class KeyVariantValueModelListCallback
{
public:
    // The list reloaded, whether or not its rows changed.
    virtual void onModelListUpdated(KeyVariantValueModelList<K> *list) = 0;

protected:
    // Listeners are never deleted through this interface.
    ~KeyVariantValueModelListCallback() = default;
};
