// Hands the program's dialog templates and icon to the host, which has no
// resources of its own on Linux. The application does it at start-up; tests
// that show the program's dialogs do it in their fixtures.
#pragma once

void RegisterProgramResources();
