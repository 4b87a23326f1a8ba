#include "shell/AutoComp.h"

// Placeholder bodies until the meter preferences land.

double AutoComp::getVUreference() { return -14.0; }
double AutoComp::getVUtimeConst() { return 0.6; }
double AutoComp::getPPMrelease() { return 0.6; }
double AutoComp::getPPMhold() { return 1.0; }
void AutoComp::setVUreference(double) {}
void AutoComp::setVUtimeConst(double) {}
void AutoComp::setPPMrelease(double) {}
void AutoComp::setPPMhold(double) {}
