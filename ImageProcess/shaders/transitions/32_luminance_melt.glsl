// Luminance melt: where input 0 is darker than luminance 0.8, input 1 flows in from the corner (1, 1)
// along a ragged front (distance minus progress x exp of simplex noise of x), each column after its own
// hashed delay; elsewhere the weight is p^3. Exactly input 0 at p = 0 and input 1 at p = 1.
const float kThreshold = 0.8;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
const float kDelay = 0.5;    // the latest column starts this much of the time late
const float kRagged = 0.3;   // how far the front's reach varies along x
const float kNoiseScale = 6.0;

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

// 2D simplex noise in [-1, 1] (the permutation-polynomial form that needs no tables).
vec3 mod289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec2 mod289(vec2 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec3 permute(vec3 x) { return mod289(((x * 34.0) + 1.0) * x); }

float simplexNoise(vec2 v) {
    const vec4 C = vec4(0.211324865405187, 0.366025403784439, -0.577350269189626, 0.024390243902439);
    vec2 i = floor(v + dot(v, C.yy));
    vec2 x0 = v - i + dot(i, C.xx);
    vec2 i1 = x0.x > x0.y ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec4 x12 = x0.xyxy + C.xxzz;
    x12.xy -= i1;
    i = mod289(i);
    vec3 p = permute(permute(i.y + vec3(0.0, i1.y, 1.0)) + i.x + vec3(0.0, i1.x, 1.0));
    vec3 m = max(0.5 - vec3(dot(x0, x0), dot(x12.xy, x12.xy), dot(x12.zw, x12.zw)), 0.0);
    m = m * m;
    m = m * m;
    vec3 x = 2.0 * fract(p * C.www) - 1.0;
    vec3 h = abs(x) - 0.5;
    vec3 ox = floor(x + 0.5);
    vec3 a0 = x - ox;
    m *= 1.79284291400159 - 0.85373472095314 * (a0 * a0 + h * h);
    vec3 g;
    g.x = a0.x * x0.x + h.x * x0.y;
    g.yz = a0.yz * x12.xz + h.yz * x12.yw;
    return 130.0 * dot(m, g);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec4 from = texture(iChannel[0], uv);
    vec4 to = texture(iChannel[1], uv);
    float weight = p * p * p;
    if (dot(from.rgb, kLuma) < kThreshold) {
        // The column's own progress: 0 until its delay has passed, 1 by p = 1 for every column.
        float local = clamp((1.0 + kDelay) * p - kDelay * hash(vec2(uv.x, 0.0)), 0.0, 1.0);
        // Distance from (1, 1), 1 at the far corner; the reach is at least `local`, so the
        // front has passed every pixel by p = 1.
        float dist = distance(uv, vec2(1.0)) / sqrt(2.0);
        float noise = clamp(simplexNoise(vec2(uv.x * kNoiseScale, 0.0)), -1.0, 1.0);
        float reach = local * exp(kRagged * (1.0 + noise));
        float front = dist - reach;
        weight = front < 0.0 ? 1.0 : 0.0;
    }
    fragColor = mix(from, to, weight);
}
