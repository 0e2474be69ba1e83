// ClipFades — how long a clip's sound fades may be: both end inside the clip, 10 ms short of its length so
// that the engine takes every one, and none is longer than 5 s. The edit panels bound their fade sliders by
// this rule, and every edit that makes a clip shorter (a trim, a split, a new speed) fits the fades it keeps
// by it. Pure; any thread.
#pragma once

namespace ClipFades {

// The longest fade.
inline constexpr double kLongest = 5.0;

// The longest fade a clip of `clipSeconds` takes beside its other fade `otherFade`, never below 0.
double limit(double clipSeconds, double otherFade);

struct Fades {
    double in = 0.0;
    double out = 0.0;
};
// The fades a clip of `clipSeconds` keeps of its fade in `in` and fade out `out`: the fade in where it
// can, the fade out given up first. Fades that fit are kept as they are.
Fades fitted(double clipSeconds, double in, double out);

}  // namespace ClipFades
