/*
 * Converts between control port values and normalised parameter values, and between gain factors
 * and decibels, and looks up a channel layout by its URI. Both parameter conversions scale by the
 * maximum from portRange, and the way back to a port value tests its candidates with the forward
 * conversion.
 */
#include "lv2/Lv2Ports.h"

#include <cmath>
#include <cstring>

namespace lv2port {

const Variant* variantOfUri(const char* uri)
{
    const size_t bundleLength = sizeof kBundleUri - 1;
    if (!uri || std::strncmp(uri, kBundleUri, bundleLength) != 0)
        return nullptr;
    // The whole remainder must match, so the bare bundle URI finds the variant with the empty
    // suffix.
    for (const Variant& variant : kVariants)
        if (std::strcmp(uri + bundleLength, variant.uriSuffix) == 0)
            return &variant;
    return nullptr;
}

PortRange portRange(int32_t parameter)
{
    const ParameterInfo* row = parameterInfo(parameter);
    // A maximum of 1 lets the conversions pass such a parameter's value through unscaled.
    if (!row || row->steps == 0)
        return {false, 1.0, 0, "", nullptr};
    if (row->stepNames)
        return {true, static_cast<double>(row->steps), row->steps, "", row->stepNames};
    return {false, row->displayMax, row->steps, row->displayUnit, nullptr};
}

float normalisedFromPort(int32_t parameter, float portValue)
{
    const double maximum = portRange(parameter).maximum;
    return clampParameterValue(static_cast<float>(static_cast<double>(portValue) / maximum));
}

float portFromNormalised(int32_t parameter, float normalised)
{
    const float value = clampParameterValue(normalised);
    const float nearest = static_cast<float>(static_cast<double>(value) * portRange(parameter).maximum);
    // Ports are floats in larger units, so a neighbour of the nearest may be the one that
    // reads back as this very value (not every value has one).
    float candidate = nearest;
    // Tries the nearest float, then two neighbours towards zero; the second loop tries two
    // upwards.
    for (int step = 0; step < 3; ++step, candidate = std::nextafter(candidate, 0.0f))
        if (normalisedFromPort(parameter, candidate) == value)
            return candidate;
    candidate = nearest;
    for (int step = 0; step < 3; ++step, candidate = std::nextafter(candidate, 1e9f))
        if (normalisedFromPort(parameter, candidate) == value)
            return candidate;
    return nearest;
}

float gainChangeDbFromGain(double gain)
{
    // Must precede the next test, which NaN would also enter and so read as the floor.
    if (std::isnan(gain))  // reads as rest, as the meter shows it
        return 0.0f;
    if (!(gain > 0.0))
        return static_cast<float>(kGainChangeFloorDb);
    // A gain of 0.5 gives about -6.02 dB; 2 gives 6.02, cut to 6.
    double decibels = 20.0 * std::log10(gain);
    if (decibels < kGainChangeFloorDb)
        decibels = kGainChangeFloorDb;
    if (decibels > kGainChangeCeilingDb)
        decibels = kGainChangeCeilingDb;
    return static_cast<float>(decibels);
}

double gainFromGainChangeDb(float decibels)
{
    if (!std::isfinite(decibels))
        return 1.0;
    return std::pow(10.0, static_cast<double>(decibels) / 20.0);
}

}  // namespace lv2port
