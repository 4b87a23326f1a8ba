// The toolkit's controls, used as they are or as bases of the editor's own, one header
// for each family.
#pragma once

#include "gui/Buttons.h"
#include "gui/Knobs.h"
#include "gui/OptionMenu.h"
#include "gui/SplashScreen.h"
#include "gui/TextEdit.h"
