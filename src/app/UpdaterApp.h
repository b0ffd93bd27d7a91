// The application: one modal dialog, then the end of the process.
#pragma once

#include "host/toolkit/Toolkit.h"

class CUpdaterApp : public CWinApp {
public:
    CUpdaterApp();
    ~CUpdaterApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
