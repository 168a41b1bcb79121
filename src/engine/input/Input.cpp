/*
 * Collects input between frames and presents it as a stable snapshot. The feeding functions only
 * append to gQueued; BeginFrame moves that into gFrame and replays its steps in order. The replay
 * updates gHeld, the fingers that are down and carry over between frames, and rebuilds gTouches,
 * which lasts one frame. The readers see nothing of an event until the next BeginFrame.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <set>
#include <utility>

namespace engine::Input {
namespace {

using Kind = PointerStep::Kind;

struct Events {
    std::vector<PointerStep> steps;
    std::vector<Keystroke> keystrokes;
};

Events gQueued;
Events gFrame;
std::vector<Touch> gTouches;
std::vector<Touch> gHeld;
Vec2 gPointer{};

bool PrimaryHas(TouchPhase phase)
{
    return std::ranges::any_of(gTouches, [&](const Touch& t) { return t.fingerId == 0 && t.phase == phase; });
}

// A step of a finger that is not held changes no touch unless it is a press, so hovering moves
// only the pointer. A second press of a held finger is ignored.
void Apply(const PointerStep& step)
{
    if (step.fingerId == 0 && step.kind != Kind::Cancel)
        gPointer = step.position;

    const auto held = std::ranges::find(gHeld, step.fingerId, &Touch::fingerId);
    if (held == gHeld.end()) {
        if (step.kind == Kind::Press) {
            gHeld.push_back({step.fingerId, TouchPhase::Began, step.position});
            // Listed at once rather than at the frame's end, so that a tap within one frame shows
            // both Began and Ended.
            gTouches.push_back(gHeld.back());
        }
    } else if (step.kind == Kind::Move) {
        held->position = step.position;
        // Began is kept, so a press followed by a move in the same frame still counts as a press.
        if (held->phase == TouchPhase::Stationary)
            held->phase = TouchPhase::Moved;
    } else if (step.kind == Kind::Release || step.kind == Kind::Cancel) {
        gTouches.push_back(step.kind == Kind::Release ? Touch{step.fingerId, TouchPhase::Ended, step.position}
                                                      : Touch{step.fingerId, TouchPhase::Canceled, held->position});
        gHeld.erase(held);
    }
}

} // namespace

const std::vector<Touch>& Touches()
{
    return gTouches;
}

int TouchCount()
{
    // A tap within one frame has two entries with the same finger, which count once here.
    std::set<int> fingers;
    for (const Touch& touch : gTouches)
        fingers.insert(touch.fingerId);
    return static_cast<int>(fingers.size());
}

Vec2 PointerPosition()
{
    return gPointer;
}

bool PointerPressed()
{
    return PrimaryHas(TouchPhase::Began);
}

bool PointerReleased()
{
    return PrimaryHas(TouchPhase::Ended) || PrimaryHas(TouchPhase::Canceled);
}

const std::vector<PointerStep>& PointerSteps()
{
    return gFrame.steps;
}

const std::vector<Keystroke>& Keystrokes()
{
    return gFrame.keystrokes;
}

bool KeyPressed(Key key)
{
    return std::ranges::find(gFrame.keystrokes, key, &Keystroke::key) != gFrame.keystrokes.end();
}

void Press(Vec2 position, int fingerId)
{
    gQueued.steps.push_back({Kind::Press, fingerId, position});
}

void Move(Vec2 position, int fingerId)
{
    // A mouse reports many times in a frame, and each step costs a hit test.
    if (!gQueued.steps.empty() && gQueued.steps.back().kind == Kind::Move && gQueued.steps.back().fingerId == fingerId)
        gQueued.steps.pop_back();
    gQueued.steps.push_back({Kind::Move, fingerId, position});
}

void Release(Vec2 position, int fingerId)
{
    gQueued.steps.push_back({Kind::Release, fingerId, position});
}

void CancelTouches()
{
    // The fingers stay in gHeld until the next BeginFrame applies these steps.
    for (const Touch& touch : gHeld)
        gQueued.steps.push_back({Kind::Cancel, touch.fingerId, touch.position});
}

void Wheel(Vec2 position, float notches)
{
    gQueued.steps.push_back({Kind::Wheel, 0, position, notches});
}

void Type(std::string text)
{
    gQueued.keystrokes.push_back({std::move(text)});
}

void PressKey(Key key)
{
    gQueued.keystrokes.push_back({{}, key});
}

void BeginFrame()
{
    gFrame = std::exchange(gQueued, {});
    gTouches.clear();
    // Must come before the replay, which turns Stationary into Moved. A finger pressed, left
    // alone, moved and lifted in four successive frames gives Began, Stationary, Moved, Ended.
    for (Touch& touch : gHeld)
        touch.phase = TouchPhase::Stationary;
    for (const PointerStep& step : gFrame.steps)
        Apply(step);
    // Apply has already listed the fingers that began in this frame; adding them here would double
    // them.
    for (const Touch& touch : gHeld)
        if (touch.phase != TouchPhase::Began)
            gTouches.push_back(touch);
}

} // namespace engine::Input
