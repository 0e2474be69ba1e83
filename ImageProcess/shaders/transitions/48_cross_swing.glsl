// Cross swing. 0 to 0.1: input 0 shrinks to 0.88 of its size and gains rounded corners (radius 0.22 of
// the height). 0.1 to 0.48: two copies of it swing apart about pivots 2 widths to the left and to the right
// (angle a^2 / 2.4 radians), screen-blended from half-strength copies so that overlap restores the
// picture. 0.48 to 0.9: two rounded masks swing back in about the same pivots and reveal input 1 at 0.88
// of its size, black outside them. 0.9 to 1: input 1 zooms back to full size as the corners vanish.
const float kZoom = 0.88;
const float kCorner = 0.22;
const float kPivot = 2.0;
const vec4 kBlack = vec4(0.0, 0.0, 0.0, 1.0);

// Inside the unit picture with its corners rounded by the radii `corner` (x, y).
bool inRounded(vec2 q, vec2 corner) {
    if (any(lessThan(q, vec2(0.0))) || any(greaterThan(q, vec2(1.0)))) return false;
    if (corner.x <= 0.0 || corner.y <= 0.0) return true;
    vec2 e = (q - clamp(q, corner, 1.0 - corner)) / corner;
    return dot(e, e) <= 1.0;
}

vec4 screen(vec4 a, vec4 b) { return 1.0 - (1.0 - a) * (1.0 - b); }
// The colour that screened with itself gives c.
vec4 unscreen(vec4 c) { return 1.0 - sqrt(max(1.0 - c, 0.0)); }

// The picture point shown at `uv` by a copy turned by `angle` about the pivot at `side` x 2 widths.
vec2 swung(vec2 uv, float angle, float side) {
    vec2 toWidth = vec2(1.0, 1.0 / iAspect);
    vec2 pivot = vec2(side * kPivot, 0.0);
    vec2 q = (uv - 0.5) * toWidth - pivot;
    float a = -angle;
    q = mat2(cos(a), sin(a), -sin(a), cos(a)) * q + pivot;
    return q / toWidth + 0.5;
}

vec2 zoomed(vec2 q, float zoom) { return (q - 0.5) / zoom + 0.5; }

// The stage's pictures are read once each, whatever the stage: input 0 at the single picture's point
// or the first copy's, input 0 at the second copy's, and input 1 at the single picture's point.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 corner = vec2(kCorner / iAspect, kCorner);
    bool first = p < 0.1;                 // input 0 alone, shrinking
    bool apart = !first && p < 0.48;      // two copies of input 0 swinging apart
    bool masked = p >= 0.48 && p < 0.9;   // input 1 through two masks swinging back
    // The single picture's shrink: 0 full size, 1 at kZoom with the whole corner radius.
    float shrink = first ? p / 0.1 : (p >= 0.9 ? (1.0 - p) / 0.1 : 1.0);
    float a = masked ? 1.0 - (p - 0.52) / 0.38 : (p - 0.1) / 0.38;
    float angle = a * a / 2.4;

    vec2 q = zoomed(uv, mix(1.0, kZoom, shrink));
    bool inside = inRounded(q, corner * shrink);
    vec2 qa = zoomed(swung(uv, angle, -1.0), kZoom);
    vec2 qb = zoomed(swung(uv, -angle, 1.0), kZoom);
    bool inA = inRounded(qa, corner);
    bool inB = inRounded(qb, corner);
    vec4 from = texture(iChannel[0], apart ? qa : q);
    vec4 fromB = texture(iChannel[0], qb);
    vec4 to = texture(iChannel[1], q);

    if (first) {
        fragColor = inside ? from : kBlack;
    } else if (apart) {
        fragColor = screen(inA ? unscreen(from) : kBlack, inB ? unscreen(fromB) : kBlack);
    } else if (masked) {
        vec4 picture = inside ? unscreen(to) : kBlack;
        fragColor = screen(inA ? picture : kBlack, inB ? picture : kBlack);
    } else {
        fragColor = inside ? to : kBlack;
    }
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
