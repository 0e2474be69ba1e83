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

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 corner = vec2(kCorner / iAspect, kCorner);
    if (p <= 0.0) {
        fragColor = texture(iChannel[0], uv);
    } else if (p < 0.1) {
        float a = p / 0.1;
        vec2 q = zoomed(uv, mix(1.0, kZoom, a));
        fragColor = inRounded(q, corner * a) ? texture(iChannel[0], q) : kBlack;
    } else if (p < 0.48) {
        float a = (p - 0.1) / 0.38;
        float angle = a * a / 2.4;
        vec2 qa = zoomed(swung(uv, angle, -1.0), kZoom);
        vec2 qb = zoomed(swung(uv, -angle, 1.0), kZoom);
        vec4 ca = inRounded(qa, corner) ? unscreen(texture(iChannel[0], qa)) : kBlack;
        vec4 cb = inRounded(qb, corner) ? unscreen(texture(iChannel[0], qb)) : kBlack;
        fragColor = screen(ca, cb);
    } else if (p < 0.9) {
        float a = 1.0 - (p - 0.52) / 0.38;
        float angle = a * a / 2.4;
        bool maskA = inRounded(zoomed(swung(uv, angle, -1.0), kZoom), corner);
        bool maskB = inRounded(zoomed(swung(uv, -angle, 1.0), kZoom), corner);
        vec2 q = zoomed(uv, kZoom);
        vec4 picture = inRounded(q, corner) ? unscreen(texture(iChannel[1], q)) : kBlack;
        fragColor = screen(maskA ? picture : kBlack, maskB ? picture : kBlack);
    } else if (p < 1.0) {
        float a = (1.0 - p) / 0.1;
        vec2 q = zoomed(uv, mix(1.0, kZoom, a));
        fragColor = inRounded(q, corner * a) ? texture(iChannel[1], q) : kBlack;
    } else {
        fragColor = texture(iChannel[1], uv);
    }
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
