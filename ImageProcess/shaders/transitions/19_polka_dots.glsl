// Polka dots: a grid of 20 x 20 dots; a pixel shows input 1 when its distance to its dot centre is below
// p / its distance from the corner (0, 0), so the dots grow from that corner outward.
const float kDots = 20.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    bool next = distance(fract(uv * kDots), vec2(0.5)) < iProgress / length(uv);
    fragColor = next ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
