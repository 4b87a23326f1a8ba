// The host's own level meter: RMS levels of a plug-in's input and output per window,
// measured from the audio alone (the host cannot see a plug-in's internal meter).
#pragma once

#include "host/AudioFile.h"

#include <string>

struct CLevelWindow {
    double timeSeconds;  // start of the window
    double inputDb;  // RMS over the window and all channels, dBFS (full-scale square = 0)
    double outputDb;
    double gainChangeDb;  // output minus input
};

constexpr double kLevelFloorDb = -150.0;

std::vector<CLevelWindow> measureLevels(const CAudioData& input, const CAudioData& output, double windowSeconds);
// CSV with a header line: time_s,input_dbfs,output_dbfs,gain_change_db.
bool writeLevelCsv(const std::string& path, const std::vector<CLevelWindow>& windows, std::string& error);
