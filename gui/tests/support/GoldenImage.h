// Golden pictures: a drawing is compared pixel by pixel with a committed PNG. With
// MK_UPDATE_GOLDENS=1 in the environment the PNG is rewritten instead (after a deliberate
// change of the drawing). On a mismatch the actual picture and a difference picture are
// written next to the test program (golden-failures/NAME_actual.png, NAME_diff.png).
#pragma once

#include "gui/Canvas.h"

#include <gtest/gtest.h>
#include <string>

namespace guiTest {

// `directory` holds NAME.png; `area` is the part of `image` that is compared.
testing::AssertionResult matchesGolden(const std::string& directory, const std::string& name, const CanvasImage& image,
                                       const CRect& area);

}  // namespace guiTest
