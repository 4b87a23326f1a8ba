#include "shell/AutoComp.h"

// Each get loads the stored value (completing it with the default); each set writes the
// store only. getVUreference gives the level in dB, not the factor the effect holds.

double AutoComp::getVUreference() { return prefs::loadPreference(settings::settingsStore(), prefs::kVUreference); }
double AutoComp::getVUtimeConst() { return prefs::loadPreference(settings::settingsStore(), prefs::kVUtimeConst); }
double AutoComp::getPPMrelease() { return prefs::loadPreference(settings::settingsStore(), prefs::kPPMrelease); }
double AutoComp::getPPMhold() { return prefs::loadPreference(settings::settingsStore(), prefs::kPPMhold); }

void AutoComp::setVUreference(double value)
{
    prefs::writePreference(settings::settingsStore(), prefs::kVUreference.name, (float)value);
}
void AutoComp::setVUtimeConst(double value)
{
    prefs::writePreference(settings::settingsStore(), prefs::kVUtimeConst.name, (float)value);
}
void AutoComp::setPPMrelease(double value)
{
    prefs::writePreference(settings::settingsStore(), prefs::kPPMrelease.name, (float)value);
}
void AutoComp::setPPMhold(double value)
{
    prefs::writePreference(settings::settingsStore(), prefs::kPPMhold.name, (float)value);
}
