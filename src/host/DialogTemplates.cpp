// The dialog templates the application has registered, by resource id.
#include "DialogTemplate.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;

std::vector<const DialogTemplate*>& Registered()
{
    static std::vector<const DialogTemplate*> templates;
    return templates;
}

}  // namespace

void RegisterDialogTemplates(const DialogTemplate* templates, int count)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<const DialogTemplate*>& registered = Registered();
    for (int i = 0; i < count; ++i) {
        std::erase_if(registered, [&](const DialogTemplate* t) { return t->id == templates[i].id; });
        registered.push_back(&templates[i]);
    }
}

const DialogTemplate* FindDialogTemplate(int id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const DialogTemplate* t : Registered())
        if (t->id == id)
            return t;
    return nullptr;
}
