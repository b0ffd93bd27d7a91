// Message maps: each class's table is searched before its base class's.
#include "Toolkit.h"

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The null pfn ends the search of this table, and the null base link below ends the climb
    // through the classes.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::DispatchToMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn != nullptr; ++entry) {
            if (entry->nMessage != message)
                continue;
            // Code and id count for WM_COMMAND alone; for other messages the first entry with that
            // number wins.
            if (message == WM_COMMAND && (entry->nCode != code || entry->nID != id))
                continue;
            LRESULT result = entry->pfn(this, wParam, lParam);
            if (pResult != nullptr)
                *pResult = result;
            return TRUE;
        }
    }
    // Without a match *pResult is left untouched, so a caller that reads it regardless must set it
    // beforehand.
    return FALSE;
}
