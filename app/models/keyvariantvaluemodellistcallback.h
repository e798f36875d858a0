#pragma once

template<typename K>
class KeyVariantValueModelList;

// Told by a key-value list each time the list has reloaded its rows.
template<typename K>
class KeyVariantValueModelListCallback
{
public:
    virtual ~KeyVariantValueModelListCallback() = default;

    // The list reloaded, whether or not its rows changed.
    virtual void onModelListUpdated(KeyVariantValueModelList<K> *list) = 0;
};
