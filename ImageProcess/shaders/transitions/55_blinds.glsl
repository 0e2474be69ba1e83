// Blinds: 10 vertical slats; a soft front 0.5 wide sweeps from x = 0 to x = 1, and as it passes each slat
// fills with input 1 starting at its side toward x = 1.
const float kSlats = 10.0;
const float kSoftness = 0.5;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float closed = smoothstep(-kSoftness, 0.0, uv.x - iProgress * (1.0 + kSoftness));
    fragColor = fract(kSlats * uv.x) >= closed ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
