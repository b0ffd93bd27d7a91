// The dialog templates the application has registered, by resource id.
// Registration comes at start-up, before any dialog, and dialogs live on the
// one thread of the user interface: no lock (the Windows build has no
// std::mutex with the win32 thread model).
#include "DialogTemplate.h"

#include <vector>

namespace {

std::vector<const DialogTemplate*>& Registered()
{
    static std::vector<const DialogTemplate*> templates;
    return templates;
}

}  // namespace

void RegisterDialogTemplates(const DialogTemplate* templates, int count)
{
    std::vector<const DialogTemplate*>& registered = Registered();
    for (int i = 0; i < count; ++i) {
        std::erase_if(registered, [&](const DialogTemplate* t) { return t->id == templates[i].id; });
        registered.push_back(&templates[i]);
    }
}

const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate* t : Registered())
        if (t->id == id)
            return t;
    return nullptr;
}
