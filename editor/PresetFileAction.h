// The preset bar's file operations by name: what each file button runs (none for the bar's
// other controls).
#pragma once

enum class PresetFileAction { none, loadBank, saveBank, loadPreset, savePreset };
