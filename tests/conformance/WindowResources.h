/* The resources the window cases load by id: on Windows from the suite's
   own resources (window-resources.rc.in, which includes this file, so it
   holds only what the resource compiler reads); on the Linux host as
   registered by the cases. */
#pragma once

/* The program's own icon, which the program loads the same way. */
#define CONFORMANCE_ICON 1
/* A dialog of a label, an edit box and a default button. */
#define CONFORMANCE_DIALOG 4720
#define CONFORMANCE_LABEL 301
#define CONFORMANCE_EDIT 302
