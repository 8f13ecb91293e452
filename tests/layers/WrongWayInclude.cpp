// A kit module reaching a studio header it does not link.
#include "studio/Shared/Scripts/Config.h"
