// A kit module's own header and one of the engine it links.
#include "kit/Ad Management/Scripts/AdsAgent.h"
#include "engine/scene/PersistentInstance.h"
