// Resource and control identifiers of the program.
#pragma once

#define IDD_UPDATER_DIALOG 102
#define IDI_MAIN 128
#define IDD_ERROR 129

#define IDC_LOG 1001
#define IDC_STATUS 1002
#define IDC_README 1003

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
