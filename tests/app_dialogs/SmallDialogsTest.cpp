#include "tests/app_dialogs/DialogTestSupport.h"
