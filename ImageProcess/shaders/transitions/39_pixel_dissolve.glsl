// Pixel dissolve: blocks sized 2 x d / 20 with d = min(p, 1 - p) in 50 steps (at least 20 across); each
// block shows the colour at its centre; linear cross-fade.
const float kMinBlocks = 20.0;
const float kSteps = 50.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float d = ceil(min(p, 1.0 - p) * kSteps) / kSteps;
    float block = 2.0 * d / kMinBlocks;
    vec2 lookup = d > 0.0 ? (floor(uv / block) + 0.5) * block : uv;
    fragColor = mix(texture(iChannel[0], lookup), texture(iChannel[1], lookup), p);
}
