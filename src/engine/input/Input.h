#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// What one finger did this frame. Positions are screen pixels from the bottom left.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
};

enum class Key { None, Enter, Escape, Backspace };

/// Either a piece of typed UTF-8 text or an editing key.
struct Keystroke {
    std::string text;
    Key key = Key::None;
};

/// One step of a finger or of the mouse, in the order in which it happened.
struct PointerStep {
    enum class Kind { Press, Move, Release, Cancel, Wheel };

    Kind kind = Kind::Move;
    int fingerId = 0;
    Vec2 position{};
    float wheel = 0;
};

/// The frame's touches and keys. The mouse is finger 0. Everything can be read any number of times in a frame.
namespace Input {

/// One entry for each finger, except that a press and a release within one frame give one each.
const std::vector<Touch>& Touches();
/// The number of different fingers among the touches.
int TouchCount();

/// Where finger 0 is, or last was.
Vec2 PointerPosition();
bool PointerPressed();
bool PointerReleased();

const std::vector<PointerStep>& PointerSteps();
const std::vector<Keystroke>& Keystrokes();
bool KeyPressed(Key key);

// The window and the script driver feed events in here; they take effect at the start of the next frame.
void Press(Vec2 position, int fingerId = 0);
/// A move without a press is the mouse hovering.
void Move(Vec2 position, int fingerId = 0);
void Release(Vec2 position, int fingerId = 0);
/// Lifts every finger without clicking, as when the window loses the focus.
void CancelTouches();
/// Positive notches scroll towards the top.
void Wheel(Vec2 position, float notches);
void Type(std::string text);
void PressKey(Key key);

/// Makes what was fed in since the last call the frame's input.
void BeginFrame();

} // namespace Input
} // namespace engine
