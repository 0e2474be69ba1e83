// Zoom rings: the picture is cut into a centre disc and rings (aspect-corrected radii 0.5 + z, 0.8 + 1.5 z
// and 1.2 + 2.5 z, z = 0.25 p until p = 0.8 and then growing by 6.25 per unit of p). The rings are
// magnified, their lookups scaled toward the centre by 1 - 0.15 q, 1 - 0.2 q and 1 - 0.25 q (outermost),
// q = p / 0.8; the centre disc is not. From p = 0.8 the cross-fade to input 1 runs within 0.07 of the
// time, at full weight in the centre and outside, half in the first ring and 0.2 in the second, until
// the centre disc covers the picture.
const float kFadeStart = 0.8;
const float kFadeLength = 0.07;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float dist = length((uv - 0.5) * vec2(iAspect, 1.0));
    float z = p < kFadeStart ? 0.25 * p : 0.25 * kFadeStart + 6.25 * (p - kFadeStart);
    float q = p / kFadeStart;
    float scale = 1.0 - 0.25 * q;
    float weight = 1.0;
    if (dist < 0.5 + z) {
        scale = 1.0;
    } else if (dist < 0.8 + 1.5 * z) {
        scale = 1.0 - 0.15 * q;
        weight = 0.5;
    } else if (dist < 1.2 + 2.5 * z) {
        scale = 1.0 - 0.2 * q;
        weight = 0.2;
    }
    vec2 lookup = (uv - 0.5) * scale + 0.5;
    float fade = clamp((p - kFadeStart) / kFadeLength, 0.0, 1.0) * weight;
    fragColor = mix(texture(iChannel[0], lookup), texture(iChannel[1], lookup), fade);
}
