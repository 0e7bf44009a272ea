// The alarm settings and about screens; the unit's identity tables they show are in
// ui/screens/settings/UnitIdentity.h.
#pragma once

#include "ui/screens/settings/UnitIdentity.h"
