#pragma once

#include "field.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

// A key bound to a motif; its key text is its identity.
struct MotifShortcutKey
{
    std::string ShortcutKey;
    std::int64_t MotifID = 0;

    static const char *TableName() { return "tbl_motif_shortcut_key"; }
    static const std::vector<Field<models::MotifShortcutKey>> &fields()
    {
        static const std::vector<Field<models::MotifShortcutKey>> table = {
            {"shortcutKey", "shortcutKey", FieldKind::Text, &models::MotifShortcutKey::ShortcutKey,
             true, false},
            {"motifId", "motifId", FieldKind::Integer, &models::MotifShortcutKey::MotifID, true,
             false},
        };
        return table;
    }
};

} // namespace tessaro::models
