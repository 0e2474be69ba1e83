// The effects that draw four rows a fragment when their input has the output's size. Those restructured to
// share their reads or their work (dilate, erode, colour pencil, pencil sketch, frosted glass, snowfall,
// cross swing, page curl, tile flip, tile flight) give what their earlier one-pixel shaders gave, within 2
// levels: rendered alone (the four-row form) and as the only entry of an effect chain (the one-pixel form),
// at a preview size, at sizes that are no multiple of four and at a picture a few pixels across; the earlier
// shaders are kept below as the reference. Every built-in filter and transition with a four-row form gives
// what its one-pixel form gives, over its whole course.
#include "GlTestSupport.h"

#include "ImageProcess/ZQShaderSources.h"

#include <string>
#include <vector>

using gltest::Picture;

namespace four_row_form {

// Levels are steps of 0 to 255 in one channel. The same constant times ten, 20 levels, is the bar
// below for calling a picture changed.
constexpr int kTwoLevels = 2;

// Heads every reference shader, because GLSL lets only whitespace and comments precede #version.
// iProgress is the clamped share of the duration, so 4.8 s of 10 s reads as 0.48. This string and
// kEntry must stay above the shaders: strings at namespace scope in one source are built from top
// to bottom, and the shaders concatenate both.
const std::string kPreamble = R"(#version 150
uniform vec3 iResolution;
uniform float iDuration;
uniform float iTime;
uniform vec3 iChannelResolution[9];
uniform sampler2D iChannel[9];
out vec4 fragColor;
#define iAspect (iResolution.x / iResolution.y)
#define iProgress clamp(iTime / iDuration, 0.0, 1.0)
#define PI 3.141592653589793
)";

// Goes last because GLSL needs mainImage declared before main calls it. gl_FragCoord lies at pixel
// centres, so the first column of 640 gives uv.x = 0.5 / 640, the centre of a texel when input and
// output have the same size.
const std::string kEntry = R"(
void main() { mainImage(fragColor, gl_FragCoord.xy); }
)";

// The window is centred one pixel to the right of the output pixel, and e holds, per channel, how
// far the brightest of the eight neighbours exceeds that centre. On a flat area e is 0 and the
// result is c + 0.7 * (1 - c), so 0.5 becomes 0.85. A black centre beside white gives 1.4 / 257,
// about 0.005, and stays a dark line. s is at least 1, which keeps the divisor at 2 or more.
const std::string kOnePixelColourPencil = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 centre = fragCoord / iResolution.xy + vec2(px.x, 0.0);
    vec3 c = texture(iChannel[0], centre).rgb;
    vec3 e = vec3(0.0);
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            if (i == 0 && j == 0) continue;
            e = max(e, texture(iChannel[0], centre + vec2(i, j) * px).rgb - c);
        }
    }
    vec3 s = sqrt(255.0 * c) + 1.0;
    fragColor = vec4(c + (1.0 - c) * 1.4 * s / (2.0 * s + 255.0 * e), 1.0);
}
)" + kEntry;

// Largest value of each channel, alpha included, over 5 x 5 texels. Starting from 0 is neutral
// because no normalised sample is lower. Near the border the window reaches outside the picture,
// so the result there also depends on how the sampler treats such coordinates.
const std::string kOnePixelDilate = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec4 result = vec4(0.0);
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) result = max(result, texture(iChannel[0], uv + vec2(i, j) * px));
    fragColor = result;
}
)" + kEntry;

// Mirror of the dilate shader: the smallest value of each channel over 5 x 5 texels. The start
// must be 1.0, since a start of 0 would win every min and turn the picture black.
const std::string kOnePixelErode = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec4 result = vec4(1.0);
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) result = min(result, texture(iChannel[0], uv + vec2(i, j) * px));
    fragColor = result;
}
)" + kEntry;

// Averages 32 samples scattered within 0.04 of the height on either side. Dividing the horizontal
// spread by the aspect makes both reaches equal in pixels: 28.8 at 1280x720. Each random number
// seeds the next, and a rounding difference in r is multiplied by 3712.65 at each of the 64 steps,
// so a rewrite that computes the seed in another way soon samples other places.
const std::string kOnePixelFrostedGlass = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 spread = vec2(0.04 / iAspect, 0.04);
    float r = sin(dot(uv, vec2(1233.224, 1743.335)));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        r = fract(3712.65 * r + 0.61432);
        float x = (r - 0.5) * 2.0;
        r = fract(3712.65 * r + 0.61432);
        float y = (r - 0.5) * 2.0;
        sum += texture(iChannel[0], uv + spread * vec2(x, y));
    }
    fragColor = sum / 32.0;
}
)" + kEntry;

// Divides the pixel's grey by the brightest grey of a 3 x 3 window covering its own column and the
// two to its right, then darkens or lightens by the grey itself. A flat 200 gives v = 200 * 256 /
// 208 = 246 and o = 251, nearly white; a 100 beside a 200 gives v = 123 and o = 96, a stroke. The
// 8 in the divisor keeps an all-black window from dividing by zero.
const std::string kOnePixelPencilSketch = kPreamble + R"(
float greyAt(vec2 p) {
    vec3 c = texture(iChannel[0], p).rgb * 255.0;
    return (c.b + 2.0 * c.g + c.r) / 4.0;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    float g0 = greyAt(uv);
    float brightest = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) brightest = max(brightest, greyAt(uv + vec2(i, j) * px));
    float v = min(255.0, g0 * 256.0 / (brightest + 8.0));
    float o = v < 128.0 ? v * g0 / 128.0 : 255.0 - (255.0 - v) * (255.0 - g0) / 128.0;
    fragColor = vec4(vec3(o / 255.0), 1.0);
}
)" + kEntry;

const std::string kOnePixelSnowfall = kPreamble + R"(
vec2 hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

// 1 at a cell's jittered point, falling with the distance to the nearest point.
float cells(vec2 p, float jitter) {
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float best = 8.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 o = vec2(i, j);
            vec2 r = o + 0.5 + jitter * (hash2(cell + o) - 0.5) - f;
            best = min(best, dot(r, r));
        }
    }
    return 1.0 - sqrt(best);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 p = vec2(uv.x * iAspect, uv.y);
    float A = clamp(p.x - 0.3 * uv.y, 0.0, 1.0);
    const float kScale[5] = float[5](8.0, 6.0, 4.0, 3.0, 1.2);
    const float kThreshold[5] = float[5](0.998, 0.995, 0.99, 0.98, 0.98);
    const float kStrength[5] = float[5](1.0, 0.85, 0.65, 0.4, 0.25);
    const float kSpeed[5] = float[5](0.1, 0.2, 0.4, 0.6, 1.0);
    const float kThin[5] = float[5](1.0, 0.8, 0.6, 1.0, 1.0);
    float s = 0.0;
    for (int i = 0; i < 5; ++i) {
        vec2 q = p * kScale[i] + vec2(-1.8, 0.9) * iTime * kSpeed[i];
        float flake = smoothstep(kThreshold[i], 1.0, cells(q, 0.8));
        s += kStrength[i] * (1.0 - kThin[i] * A) * flake;
    }
    vec4 c = texture(iChannel[0], uv);
    vec4 snow = vec4(vec3(0.9, 1.0, 1.1) * (s + 0.55), 1.0);
    fragColor = mix(c, snow, clamp(s, 0.0, 1.0));
}
)" + kEntry;

// Progress picks the stage: input 0 shrinks to 0.88, two copies of it swing apart, two masks swing
// together over input 1, and input 1 grows to full size. unscreen prepares a colour for being
// screened with itself: 0.75 becomes 0.5, and 1 - 0.5 * 0.5 is 0.75 again. Where both copies cover
// a point unmoved the picture therefore keeps its colour, and where one meets black the dimmer
// half-share remains. inRounded returns before its division when a radius is zero.
const std::string kOnePixelCrossSwing = kPreamble + R"(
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
)" + kEntry;

// Rolls input 0 round a cylinder that crosses the picture. mainImage must set the four globals
// before any helper runs, since the helpers read them. yc, the distance from the axis, picks the
// case: above the radius the page is flat, below minus the radius input 1 shows, and between them
// the roll is drawn. The radius 1 / (2 * PI) makes the circumference 1, so an angle over 2 * PI is
// directly a length of page. At the end amount is 1.5 and yc is at most 0.89 - 1.5 = -0.61, so
// every pixel shows input 1 without shadow.
const std::string kOnePixelPageCurl = kPreamble + R"(
const float kMinAmount = -0.16;
const float kMaxAmount = 1.5;
const float kRadius = 1.0 / (2.0 * PI);
const float kEdgeScale = 512.0;
const float kSharpness = 3.0;
const float kTurn = 100.0 * PI / 180.0;

float amount;         // where the cylinder's axis lies
float cylinderAngle;  // how far the page has turned
mat3 toCurl;
mat3 fromCurl;

vec4 fromColor(vec2 uv) { return texture(iChannel[0], uv); }
vec4 toColor(vec2 uv) { return texture(iChannel[1], uv); }

bool inPicture(vec2 q) {
    return q.x >= 0.0 && q.y >= 0.0 && q.x <= 1.0 && q.y <= 1.0;
}

// The picture point of the page that the cylinder carries to `point` after turning by `hitAngle`.
vec3 hitPoint(float hitAngle, vec3 point) {
    point.y = hitAngle / (2.0 * PI);
    return fromCurl * point;
}

// Blends `inner` toward `outer` within 2/512 of an edge; `distance` is negative beyond the edge.
vec4 antiAlias(vec4 inner, vec4 outer, float distance) {
    distance *= kEdgeScale;
    if (distance < 0.0) return outer;
    if (distance > 2.0) return inner;
    return mix(inner, outer, pow(1.0 - distance / 2.0, kSharpness));
}

float distanceToEdge(vec3 point) {
    float dx = point.x > 0.5 ? 1.0 - point.x : point.x;
    float dy = point.y > 0.5 ? 1.0 - point.y : point.y;
    if (point.x < 0.0) dx = -point.x;
    if (point.x > 1.0) dx = point.x - 1.0;
    if (point.y < 0.0) dy = -point.y;
    if (point.y > 1.0) dy = point.y - 1.0;
    if ((point.x < 0.0 || point.x > 1.0) && (point.y < 0.0 || point.y > 1.0)) return sqrt(dx * dx + dy * dy);
    return min(dx, dy);
}

// What shows through where the curled part of the page does not cover the point.
vec4 seeThrough(float yc, vec2 uv) {
    float hitAngle = PI - (acos(clamp(yc / kRadius, -1.0, 1.0)) - cylinderAngle);
    vec3 point = hitPoint(hitAngle, toCurl * vec3(uv, 1.0));
    if (yc <= 0.0 && !inPicture(point.xy)) return toColor(uv);
    if (yc > 0.0) return fromColor(uv);
    return antiAlias(fromColor(point.xy), toColor(uv), distanceToEdge(point));
}

vec4 seeThroughWithShadow(float yc, vec2 uv, vec3 point) {
    float shadow = (1.0 - distanceToEdge(point) * 30.0) / 3.0;
    shadow = shadow < 0.0 ? 0.0 : shadow * amount;
    vec4 colour = seeThrough(yc, uv);
    colour.rgb -= shadow;
    return colour;
}

vec4 backside(float yc, vec3 point) {
    vec4 colour = fromColor(point.xy);
    float grey = (colour.r + colour.g + colour.b) / 15.0;
    grey += 0.8 * (0.5 + 0.5 * pow(1.0 - abs(yc / kRadius), 0.2));
    return vec4(vec3(grey), colour.a);
}

// Input 1 where the page has left it, darkened by the shadow of the roll.
vec4 behindSurface(vec2 uv, float yc, vec3 point) {
    yc = -2.0 * kRadius - yc;
    float hitAngle = (acos(clamp(yc / kRadius, -1.0, 1.0)) + cylinderAngle) - PI;
    point = hitPoint(hitAngle, point);
    float shadow = 0.0;
    if (yc < 0.0 && inPicture(point.xy) && (hitAngle < PI || amount > 0.5)) {
        shadow = 1.0 - distance(point.xy, vec2(0.5)) / 0.71;
        shadow *= pow(-yc / kRadius, 3.0) * 0.5;
    }
    vec4 to = toColor(uv);
    return vec4(to.rgb - shadow, to.a);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    amount = iProgress * (kMaxAmount - kMinAmount) + kMinAmount;
    cylinderAngle = 2.0 * PI * amount;
    toCurl = mat3(cos(-kTurn), sin(-kTurn), 0.0, -sin(-kTurn), cos(-kTurn), 0.0, -0.801, 0.89, 1.0);
    fromCurl = mat3(cos(kTurn), sin(kTurn), 0.0, -sin(kTurn), cos(kTurn), 0.0, 0.985, 0.985, 1.0);

    vec3 point = toCurl * vec3(uv, 1.0);
    float yc = point.y - amount;  // distance from the cylinder's axis
    if (yc < -kRadius) {
        fragColor = behindSurface(uv, yc, point);
        return;
    }
    if (yc > kRadius) {  // the flat part of the page
        fragColor = fromColor(uv);
        return;
    }
    float hitAngle = (acos(clamp(yc / kRadius, -1.0, 1.0)) + cylinderAngle) - PI;
    float hitAngleMod = mod(hitAngle, 2.0 * PI);
    if ((hitAngleMod > PI && amount < 0.5) || (hitAngleMod > PI / 2.0 && amount < 0.0)) {
        fragColor = seeThrough(yc, uv);
        return;
    }
    point = hitPoint(hitAngle, point);
    if (!inPicture(point.xy)) {
        fragColor = seeThroughWithShadow(yc, uv, point);
        return;
    }
    // The back of the page on the cylinder; on its far half the silhouette lies over shaded input 1.
    vec4 colour = backside(yc, point);
    vec4 beyond;
    if (yc < 0.0) {
        float shadow = (1.0 - distance(point.xy, vec2(0.5)) / 0.71) * pow(-yc / kRadius, 3.0) * 0.5;
        vec4 to = toColor(uv);
        beyond = vec4(to.rgb - shadow, to.a);
    } else {
        beyond = fromColor(uv);
    }
    colour = antiAlias(colour, beyond, kRadius - abs(yc));
    fragColor = antiAlias(colour, seeThroughWithShadow(yc, uv, point), distanceToEdge(point));
}
)" + kEntry;

// The first and last tenth only fade the dividers; the tiles turn in between. A tile finishes when
// t reaches 1.1 - hash, so a hash of 0.5 ends at 0.6. At progress 0.5 that tile has turn 0.93 and
// halfWidth 0.43: it already shows input 1, squeezed to 0.85 of its width with black at the sides.
// The lookup stretches local by 0.5 / halfWidth, so the whole tile picture fits the narrowed one.
// Each tile gives 0.025 of its width to a divider, 4 pixels of 160 at a width of 640.
const std::string kOnePixelTileFlip = kPreamble + R"(
const float kTiles = 4.0;
const float kPause = 0.1;
const float kDivider = 0.05;  // of a tile
const float kRandomness = 0.1;
const vec4 kBlack = vec4(0.0, 0.0, 0.0, 1.0);

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

bool onDivider(vec2 uv) {
    vec2 t = fract(uv * kTiles);
    vec2 edge = min(t, 1.0 - t);
    return min(edge.x, edge.y) < kDivider / 2.0;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    bool divider = onDivider(uv);
    if (p < kPause) {
        fragColor = mix(kBlack, texture(iChannel[0], uv), divider ? 1.0 - p / kPause : 1.0);
        return;
    }
    if (p > 1.0 - kPause) {
        fragColor = mix(kBlack, texture(iChannel[1], uv), divider ? (p - 1.0 + kPause) / kPause : 1.0);
        return;
    }
    if (divider) {
        fragColor = kBlack;
        return;
    }
    float t = (p - kPause) / (1.0 - 2.0 * kPause);
    vec2 tile = floor(uv * kTiles);
    float turn = smoothstep(0.0, 1.0 - (hash(tile) - kRandomness), t);
    float halfWidth = abs(turn - 0.5);  // of the tile's width: 0.5 flat, 0 edge-on
    float local = fract(uv.x * kTiles) - 0.5;
    if (abs(local) > halfWidth) {
        fragColor = kBlack;
        return;
    }
    vec2 lookup = vec2((tile.x + 0.5 + local * 0.5 / halfWidth) / kTiles, uv.y);
    fragColor = turn < 0.5 ? texture(iChannel[0], lookup) : texture(iChannel[1], lookup);
}
)" + kEntry;

// Looks down on a floor of tiles, each one whole input, and flies from tile (0, 0) to kEndTile
// while the view widens to three tiles at half time. At progress 0 the hash of tile (0, 0) is
// exactly 0, which selects input 0 without a turn; at 1 the floor point is uv + (2, -1), so the
// end tile shows input 1 upright. Elsewhere a hash of 0.6 gives floor(2.4) = 2 quarter turns and
// input 1.
const std::string kOnePixelTileFlight = kPreamble + R"(
const vec2 kEndTile = vec2(2.0, -1.0);

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float s = 2.0 * p - 1.0;
    float zoom = 3.0 - 2.0 * s * s;
    float ease = 0.5 - 0.5 * cos(PI * p);
    vec2 floorPoint = (uv - 0.5) * zoom + mix(vec2(0.5), kEndTile + 0.5, ease * ease);
    vec2 tile = floor(floorPoint);
    vec2 local = fract(floorPoint);
    if (tile == kEndTile) {
        fragColor = texture(iChannel[1], local);
        return;
    }
    float h = hash(tile);
    float a = floor(h * 4.0) * 0.5 * PI;
    local = mat2(cos(a), sin(a), -sin(a), cos(a)) * (local - 0.5) + 0.5;
    fragColor = h > 0.5 ? texture(iChannel[1], local) : texture(iChannel[0], local);
}
)" + kEntry;

struct Size {
    int width;
    int height;
};

// One effect with the shader it must match and the moments and sizes to compare at.
struct FormCase {
    // Becomes part of the test's name, so it must be unique in the table.
    const char* name;
    ZQGL_EFFECT_TYPE kind;
    // Counted separately for filters and transitions, so it means something only together with
    // kind.
    uint32_t id;
    // Not owned: points to one of the strings above, which live as long as the program.
    const std::string* reference;
    // Seconds of a 10 s course, so 4.8 is progress 0.48.
    std::vector<float> times;
    std::vector<Size> sizes;
};

// 640x360 divides by four both ways; 97x61 leaves one column and one row over (61 = 15 * 4 + 1);
// 6x3 has fewer rows than one group of four, and fewer than the five that dilate and erode read.
// Must stay above kCases, which copies it.
const std::vector<Size> kSizes = {{640, 360}, {97, 61}, {6, 3}};

// An effect whose reference reads no time needs the single time 0. For a moving one, list times on
// both sides of each place where its shader branches, as a stage that is not listed is not
// compared here.
const FormCase kCases[] = {
    {"dilate", ZQGL_EFFECT_FILTER, 4, &kOnePixelDilate, {0.0f}, kSizes},
    {"erode", ZQGL_EFFECT_FILTER, 7, &kOnePixelErode, {0.0f}, kSizes},
    {"colour pencil", ZQGL_EFFECT_FILTER, 3, &kOnePixelColourPencil, {0.0f}, kSizes},
    {"pencil sketch", ZQGL_EFFECT_FILTER, 24, &kOnePixelPencilSketch, {0.0f}, kSizes},
    {"frosted glass", ZQGL_EFFECT_FILTER, 9, &kOnePixelFrostedGlass, {0.0f}, kSizes},
    // Flakes at rest and drifted; pictures of 24 rows or fewer, whose cells are under three rows high.
    {"snowfall",
     ZQGL_EFFECT_FILTER,
     25,
     &kOnePixelSnowfall,
     {0.0f, 1.3f, 7.7f},
     {{640, 360}, {97, 61}, {40, 24}, {9, 5}}},
    // Every stage over 10 s: its start, inside and at each boundary.
    {"cross swing",
     ZQGL_EFFECT_TRANSITION,
     48,
     &kOnePixelCrossSwing,
     {0.0f, 0.5f, 1.0f, 3.0f, 4.8f, 5.0f, 7.0f, 9.0f, 9.5f, 10.0f},
     kSizes},
    // The page before it turns, turning back over itself, curled over input 1, and gone.
    {"page curl",
     ZQGL_EFFECT_TRANSITION,
     29,
     &kOnePixelPageCurl,
     {0.0f, 1.0f, 2.5f, 4.0f, 5.5f, 7.0f, 8.5f, 10.0f},
     kSizes},
    // Dividers fading in, tiles turning, dividers fading out.
    {"tile flip",
     ZQGL_EFFECT_TRANSITION,
     26,
     &kOnePixelTileFlip,
     {0.0f, 0.5f, 2.0f, 5.0f, 8.0f, 9.5f, 10.0f},
     kSizes},
    // The first tile, the flight over turned tiles of both inputs, the last tile.
    {"tile flight",
     ZQGL_EFFECT_TRANSITION,
     35,
     &kOnePixelTileFlight,
     {0.0f, 2.0f, 5.0f, 7.5f, 10.0f},
     kSizes},
};

// Carries no state of its own; each table row becomes a separate test, so one failing effect does
// not hide the others.
class FourRowForm : public ::testing::TestWithParam<FormCase> {};

// For each size and time the reference renders first, then the built-in effect alone, then the
// same effect through a chain; both results are held against the reference, not against each
// other.
TEST_P(FourRowForm, MatchesTheOnePixelShaderAloneAndInAChain) {
    REQUIRE_ENGINE();
    const FormCase& c = GetParam();
    const bool filter = c.kind == ZQGL_EFFECT_FILTER;
    // The one-pixel source sits in the middle field, with null on both sides. The entry keeps a
    // bare pointer into the reference string, and list below points into this vector, so the
    // vector must not grow after that.
    std::vector<ZQGLShaderEntry> entries{{nullptr, c.reference->c_str(), nullptr}};
    ZQGLShaderEntry* list[] = {&entries[0]};
    ZQOpenglHandle reference = ZQOpenglCreateByShaders(list, 1);
    ZQOpenglHandle effect = filter ? ZQOpenglCreateFilter(c.id) : ZQOpenglCreateTransition(c.id);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(effect, nullptr);
    // Turns true once any reference render departs clearly from its input. Without it two forms
    // that merely copied the input would pass.
    bool changed = false;
    for (const Size size : c.sizes) {
        const int w = size.width, h = size.height;
        // Different seeds make the two inputs differ nearly everywhere, so reading the wrong input
        // shows. Random alpha brings the fourth channel into the comparison.
        const Picture in = Picture::noise(w, h, 23, true), other = Picture::noise(w, h, 24, true);
        for (float time : c.times) {
            // The fill of 7 marks pixels that a render leaves unwritten: they would hardly match
            // the reference's noise.
            Picture expected(w, h), alone(w, h, {7, 7, 7, 7});
            // The two calls that render the reference take no time, so it is set on the handle
            // beforehand; the built-in effect gets duration and time, in that order, as arguments.
            ZQOpenglSetTime(reference, time);
            ZQOpenglSetDuration(reference, 10.0f);
            ASSERT_EQ(filter
                          ? ZQOpenglFilterOneChannel(reference, expected.data(), w, h, 4, in.data(), w, h, 4)
                          : ZQOpenglFilterChannels(reference, expected.data(), w, h, 4, in.data(), w, h, 4,
                                                   other.data(), w, h, 4),
                      1);
            ASSERT_EQ(filter ? ZQOpenglFilter(effect, alone.data(), w, h, 4, in.data(), 10.0f, time)
                             : ZQOpenglTransitionFilter(effect, alone.data(), w, h, 4, in.data(),
                                                        other.data(), 10.0f, time),
                      1);
            // An expectation rather than an assertion, so the remaining times and sizes are still
            // compared and a failure shows its whole pattern.
            EXPECT_LE(gltest::maxDifference(alone, expected), kTwoLevels) << w << "x" << h << " at " << time;
            // One size and time above 20 levels is enough. Not every one can be: cross swing at
            // time 0 returns input 0 as it is.
            changed = changed || gltest::maxDifference(expected, in) > 10 * kTwoLevels;

            // Value-initialised, so fields not set below are zero or null. Duration and time
            // repeat those of the other two renders; otherwise the three pictures would show
            // different moments.
            ZQGLEffectEntry entry{};
            entry.kind = c.kind;
            entry.id = c.id;
            entry.duration = 10.0f;
            entry.time = time;
            ZQGLEffectEntry* chain[] = {&entry};
            Picture chained(w, h, {7, 7, 7, 7});
            // The last argument is the second input, which only a transition has.
            ASSERT_EQ(
                ZQOpenglEffect(chain, 1, chained.data(), w, h, in.data(), filter ? nullptr : other.data()),
                1);
            EXPECT_LE(gltest::maxDifference(chained, expected), kTwoLevels)
                << "chain, " << w << "x" << h << " at " << time;
        }
    }
    // The effect did change the pictures compared.
    EXPECT_TRUE(changed);
    // Each handle goes back through the call that pairs with its creation: shader-built, filter or
    // transition.
    ZQOpenglDestroy(reference);
    if (filter)
        ZQOpenglDestroyFilter(effect);
    else
        ZQOpenglDestroyTransition(effect);
}

INSTANTIATE_TEST_SUITE_P(Effects, FourRowForm, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, hence "colour pencil" becomes "colour_pencil".
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// A one-texel checkerboard of two far-apart colours and alphas: every sample's filter weights decide
// its value, so a sample placed or weighted otherwise than the earlier shader's shows at once.
Picture checkerboard(int w, int h) {
    Picture picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.set(x, y, (x + y) % 2 == 0 ? gltest::Rgba{250, 5, 128, 255} : gltest::Rgba{3, 240, 20, 40});
    return picture;
}

// Repeats the frosted glass comparison on harder pictures. Filter 9 and the reference are the pair
// used in the table above, so both places must change together if the id does.
TEST(FrostedGlass, GivesWhatTheEarlierShaderGaveOnTheFinestDetailAloneAndInAChain) {
    REQUIRE_ENGINE();
    // Holds its picture by value; the output sizes are taken from it.
    struct DetailCase {
        const char* name;
        Picture in;
    };
    // In 57 rows the samples reach 0.04 * 57 = 2.3 rows, in 720 rows 28.8, so the two cases cover
    // a narrow and a wide scatter.
    const DetailCase cases[] = {
        {"checkerboard, no multiple of four", checkerboard(101, 57)},
        // Offsets of up to 29 rows; the seed's products are at their largest across the picture.
        {"noise at 1280x720", Picture::noise(1280, 720, 31, true)},
    };
    std::vector<ZQGLShaderEntry> entries{{nullptr, kOnePixelFrostedGlass.c_str(), nullptr}};
    ZQGLShaderEntry* list[] = {&entries[0]};
    ZQOpenglHandle reference = ZQOpenglCreateByShaders(list, 1);
    ZQOpenglHandle effect = ZQOpenglCreateFilter(9);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(effect, nullptr);
    for (const DetailCase& c : cases) {
        const int w = c.in.width, h = c.in.height;
        Picture expected(w, h), alone(w, h, {7, 7, 7, 7}), chained(w, h, {9, 9, 9, 9});
        // No time or duration is set on the reference, because its shader reads neither.
        ASSERT_EQ(ZQOpenglFilterOneChannel(reference, expected.data(), w, h, 4, c.in.data(), w, h, 4), 1) << c.name;
        ASSERT_EQ(ZQOpenglFilter(effect, alone.data(), w, h, 4, c.in.data(), 10.0f, 0.0f), 1) << c.name;
        // The time stays at the zero of the initialiser, the same moment as the 0.0f passed to the
        // lone render.
        ZQGLEffectEntry entry{};
        entry.kind = ZQGL_EFFECT_FILTER;
        entry.id = 9;
        entry.duration = 10.0f;
        ZQGLEffectEntry* chain[] = {&entry};
        ASSERT_EQ(ZQOpenglEffect(chain, 1, chained.data(), w, h, c.in.data(), nullptr), 1) << c.name;
        // Checks the reference itself: if it returned its input nearly unchanged, agreement with
        // it would say nothing about the scatter.
        EXPECT_GT(gltest::maxDifference(expected, c.in), 50) << c.name << ": the reference frosted nothing";
        EXPECT_LE(gltest::maxDifference(alone, expected), kTwoLevels) << c.name << ", alone";
        EXPECT_LE(gltest::maxDifference(chained, expected), kTwoLevels) << c.name << ", in a chain";
    }
    ZQOpenglDestroy(reference);
    ZQOpenglDestroyFilter(effect);
}

// Renders built-in effect `id` of `kind` at `time` of 2 s alone (its four-row form, where it has one) and
// as the only entry of a chain (its one-pixel form); the largest difference between the two.
int formsDiffer(ZQGL_EFFECT_TYPE kind, uint32_t id, const Picture& from, const Picture& to, float time) {
    const int w = from.width, h = from.height;
    Picture alone(w, h, {7, 7, 7, 7}), chained(w, h, {9, 9, 9, 9});
    if (kind == ZQGL_EFFECT_FILTER) {
        // Created and destroyed within the call, so each time is rendered by a new handle and
        // nothing kept in one can carry over to the next.
        ZQOpenglHandle filter = ZQOpenglCreateFilter(id);
        EXPECT_NE(filter, nullptr);
        EXPECT_EQ(ZQOpenglFilter(filter, alone.data(), w, h, 4, from.data(), 2.0f, time), 1);
        ZQOpenglDestroyFilter(filter);
    } else {
        ZQOpenglHandle transition = ZQOpenglCreateTransition(id);
        EXPECT_NE(transition, nullptr);
        EXPECT_EQ(
            ZQOpenglTransitionFilter(transition, alone.data(), w, h, 4, from.data(), to.data(), 2.0f, time),
            1);
        ZQOpenglDestroyTransition(transition);
    }
    // Must name the same kind, id, duration and time as the lone render, since any difference
    // between the two pictures is charged to the forms.
    ZQGLEffectEntry entry{};
    entry.kind = kind;
    entry.id = id;
    entry.duration = 2.0f;
    entry.time = time;
    ZQGLEffectEntry* chain[] = {&entry};
    EXPECT_EQ(ZQOpenglEffect(chain, 1, chained.data(), w, h, from.data(), to.data()), 1);
    // The engine's two forms are compared with each other; no outside reference takes part, which
    // is what lets effects without an earlier shader be covered.
    return gltest::maxDifference(alone, chained);
}

TEST(FourRowForms, EveryEffectWithOneGivesWhatItsOnePixelFormGivesOverItsWholeCourse) {
    REQUIRE_ENGINE();
    // No multiple of four in either direction: the last group of rows is short.
    const Picture from = Picture::noise(97, 61, 41, true), to = Picture::noise(97, 61, 42, true);
    // Of 2 s, so progress runs 0, 0.065, 0.25, 0.485, 0.5, 0.715, 0.925 and 1: both ends, the
    // middle and points near them.
    const float times[] = {0.0f, 0.13f, 0.5f, 0.97f, 1.0f, 1.43f, 1.85f, 2.0f};
    for (ZQGL_EFFECT_TYPE kind : {ZQGL_EFFECT_FILTER, ZQGL_EFFECT_TRANSITION}) {
        // The highest ids to visit, counting from 1. Raise them when effects are added: an id
        // beyond the count is not visited, while a count set too high meets the null check below.
        const uint32_t count = kind == ZQGL_EFFECT_FILTER ? 28 : 59;
        for (uint32_t id = 1; id <= count; ++id) {
            const char* source =
                kind == ZQGL_EFFECT_FILTER ? get_filter_source(id) : get_transition_source(id);
            ASSERT_NE(source, nullptr) << id;
            // The marker in the shader's source tells that it has a four-row form. Effects without
            // it are passed over, so renaming the marker would leave this loop comparing nothing.
            if (std::string(source).find("ZQ_SAME_SIZE") == std::string::npos) continue;
            for (float time : times)
                EXPECT_LE(formsDiffer(kind, id, from, to, time), kTwoLevels)
                    << (kind == ZQGL_EFFECT_FILTER ? "filter " : "transition ") << id << " at " << time;
        }
    }
}

}  // namespace four_row_form
