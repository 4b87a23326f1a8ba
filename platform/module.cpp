/*
 * Defines the one shared handle, null until something assigns it.
 */
#include "platform/module.h"

void* hInstance = nullptr;
