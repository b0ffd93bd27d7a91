/*
 * Fetches the table of dialog templates with its length and registers it, then the main icon's
 * identifier.
 */
#include "ui/ProgramResources.h"

#include "host/winapi.h"
#include "ui/resource.h"
#include "ui/resources/DialogTemplates.h"

void RegisterProgramResources()
{
    int count = 0;
    const DialogTemplate* templates = ProgramDialogTemplates(&count);
    RegisterDialogTemplates(templates, count);
    HostRegisterIcon(IDI_MAIN);
}
