// The program's own dialog templates (IDD_UPDATER_DIALOG, IDD_ERROR), as
// the application registers them with the host and the resource generator
// writes them.
#pragma once

#include "host/DialogTemplate.h"

// The templates; *count receives their number.
const DialogTemplate* ProgramDialogTemplates(int* count);

// The template for a resource id, or null when the program has none.
const DialogTemplate* FindProgramDialogTemplate(int id);
