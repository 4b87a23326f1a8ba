/*
 * Carries each parameter change to the places that need it: the atomic value read back by
 * parameter(), the engine's input, the program bank and the listener. Recalling a program and
 * resuming both go through that same path. A restart begins from the drive and output gain
 * captured by settle, so settle has to run after the start values are set and before the first
 * resume.
 */
#include "core/EffectCore.h"

#include "engine/GainCurves.h"

namespace core {

// The engine's ranges are the parameters' positions: one fact seen from both sides.
static_assert(kParameterTable[kRatio].steps + 1 == kNumCurves, "one gain curve per Ratio position");
static_assert(kParameterTable[kProcess].steps == CCompressorEngine::kValve && CCompressorEngine::kOff == 0,
              "the Process positions are the engine's modes Off, Clear, Valve");

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

EffectCore::EffectCore(ProgramBank& bank, EffectListener* listener) : bank(bank), listener(listener) { }

void EffectCore::setParameter(int32_t index, float value)
{
    const ParameterInfo* info = parameterInfo(index);
    if (!info)
        return;
    const float clamped = clampParameterValue(value);
    // Relaxed order is enough because each value stands alone and publishes no other data.
    parameterValue[index].store(clamped, kRelaxed);
    // A row without a conversion is still kept, stored and announced; only the engine is left
    // alone.
    if (info->toEngine)
        engine.setInput(info->target, info->toEngine(clamped));
    bank.storeValue(index, clamped);
    if (listener)
        listener->parameterChanged(index, clamped);
}

float EffectCore::parameter(int32_t index) const
{
    if (!parameterInfo(index))
        return 0.0f;
    return clampParameterValue(parameterValue[index].load(kRelaxed));
}

float EffectCore::startValue(int32_t index)
{
    CProgram* first = bank.record(0);
    return first ? first->getValue(index) : kParameterTable[index].defaultValue;
}

void EffectCore::applyProgram(int32_t program)
{
    CProgram* record = bank.record(program);
    if (!record)
        return;
    // Going through setParameter also writes the values into the selected program, unless a recall
    // is in progress.
    for (int32_t p = 0; p < kProgramValueCount; ++p)
        setParameter(p, record->getValue(p));
}

void EffectCore::settle()
{
    suspend();
    startDrive = engine.driveTarget();
    startOutputGain = engine.outputGainTarget();
}

void EffectCore::suspend()
{
    engine.suspend();
    if (listener)
        listener->meterRested();
}

void EffectCore::restartEngine(double sampleRate)
{
    engine.restart(startDrive, startOutputGain);
    engine.resume(sampleRate);
}

void EffectCore::resume(double sampleRate)
{
    // Whatever ran before, the engine starts again as a new effect's with the same settings.
    restartEngine(sampleRate);
    // Comes after the restart so that the glides begin at the start values and head for the
    // current settings.
    applyProgram(0);
}

bool EffectCore::setChannels(int inputs, int outputs)
{
    bool supported = true;
    if (inputs == 1 && outputs == 1) {
        useSecondInput = false;
        useSecondOutput = false;
    } else if (inputs == 1 && outputs == 2) {
        useSecondInput = false;
        useSecondOutput = true;
    } else if (inputs == 2 && outputs == 2) {
        useSecondInput = true;
        useSecondOutput = true;
    } else {
        // An unsupported layout still leaves a defined routing, so process can run whatever the
        // caller does with the false result.
        useSecondInput = true;
        useSecondOutput = true;
        supported = false;
    }
    return supported;
}

}  // namespace core
