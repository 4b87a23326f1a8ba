// What drawing costs on the editor's thread, with the real pictures: a full redraw of
// the window, one knob frame, one meter reading, one line of text.
#include "editor/controls/CAnimKnob3.h"
#include "editor/controls/COldVuMeter2.h"
#include "gui/Toolkit.h"

#include <benchmark/benchmark.h>

namespace {

struct Window {
    // The face, cover and strip bitmaps are forgotten once a control holds them, and the
    // background once the frame has it, so this struct keeps no bitmap references of its own.
    Window() : frame(new CFrame(CRect(0, 0, 400, 309), nullptr, nullptr))
    {
        CBitmap* background = new CBitmap(12128);
        frame->setBackground(background);
        background->forget();
        CBitmap* face = new CBitmap(12151);
        CBitmap* cover = new CBitmap(12152);
        meter = new COldVuMeter2(CRect(150, 66, 250, 109), nullptr, 14, face, cover, CPoint(143, 110), CPoint(200, 155),
                                 3.0f, 86.0f);
        face->forget();
        cover->forget();
        frame->addView(meter);
        const int ids[] = {12173, 12171, 12177};
        const int frames[] = {21, 41, 61};
        for (int i = 0; i < 3; ++i) {
            CBitmap* strip = new CBitmap(ids[i]);
            // The strip's height divided by its frame count gives the height of one image, so the
            // counts in `frames` must fit the pictures in `ids`.
            knobs[i] = new CAnimKnob3(CRect(28 + 115 * i, 143, 142 + 115 * i, 257), nullptr, 4 + i, strip, frames[i],
                                      strip->getHeight() / frames[i]);
            strip->forget();
            frame->addView(knobs[i]);
        }
        // Draws the new window once here, so that the first paint is not counted in a benchmark's
        // loop.
        frame->idle();
    }
    ~Window()
    {
        frame->close();
        frame->forget();
    }
    CFrame* frame;
    COldVuMeter2* meter;
    CAnimKnob3* knobs[3];
};

void fullRedraw(benchmark::State& state)
{
    Window window;
    for (auto _ : state) {
        // Without the dirty mark, idle would find nothing to redraw on the second and later
        // rounds.
        window.frame->setDirty(true);
        window.frame->idle();
    }
}
BENCHMARK(fullRedraw);

void knobFrame(benchmark::State& state)
{
    Window window;
    float value = 0.0f;
    for (auto _ : state) {
        // The middle knob has 41 frames, so a step of 0.025 (1/40) moves it on by about one frame
        // each round; at the top it starts again from 0.
        value = value >= 1.0f ? 0.0f : value + 0.025f;
        window.knobs[1]->setValue(value);
        window.frame->idle();
    }
}
BENCHMARK(knobFrame);

void meterReading(benchmark::State& state)
{
    Window window;
    float value = 0.0f;
    for (auto _ : state) {
        // A new value each round makes the needle move, about a hundred steps per sweep.
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        window.meter->setValue(value);
        window.frame->idle();
    }
}
BENCHMARK(meterReading);

void textLine(benchmark::State& state)
{
    // Text goes straight into an offscreen image, so neither the window nor its idle is part of
    // this figure.
    CanvasImage image(120, 16, 0);
    CDrawContext context(nullptr, image.canvas());
    context.setFont(kNormalFontSmall);
    for (auto _ : state)
        context.drawString("Program 12 - Vocal Bus", CRect(0, 0, 120, 16), false, kCenterText);
}
BENCHMARK(textLine);

}  // namespace

BENCHMARK_MAIN();
