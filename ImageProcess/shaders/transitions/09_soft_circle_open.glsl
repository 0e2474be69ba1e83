// Soft circle open: input 1 in a circle opening from the centre with a soft edge 0.3 wide; distances are
// scaled by sqrt 2 so that the circle has passed the corners at p = 1.
const float kSoftness = 0.3;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float outside = smoothstep(-kSoftness, 0.0, sqrt(2.0) * distance(uv, vec2(0.5)) - p * (1.0 + kSoftness));
    fragColor = mix(texture(iChannel[1], uv), texture(iChannel[0], uv), outside);
}
