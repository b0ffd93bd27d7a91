// The one application object. It lives in the program itself, not in the
// library, so that tests can make their own.
#include "app/UpdaterApp.h"

CUpdaterApp theApp;
