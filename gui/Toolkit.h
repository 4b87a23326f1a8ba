// Everything an editor built on the toolkit uses.
#pragma once

#include "gui/CBitmap.h"
#include "gui/CControl.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/CFrameEditor.h"
#include "gui/CView.h"
#include "gui/Controls.h"
