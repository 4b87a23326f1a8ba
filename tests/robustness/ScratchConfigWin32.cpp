/*
 * Does nothing on Windows: directory stays empty and owner stays 0.
 */
#include "tests/robustness/ScratchConfig.h"

CScratchConfig::CScratchConfig() = default;
CScratchConfig::~CScratchConfig() = default;
