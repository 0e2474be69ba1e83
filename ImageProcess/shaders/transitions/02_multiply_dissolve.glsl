// Multiply dissolve: input 0 fades into the product of both inputs over the first half, and the product
// fades into input 1 over the second.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec4 from = texture(iChannel[0], uv);
    vec4 to = texture(iChannel[1], uv);
    vec4 product = from * to;
    fragColor = p < 0.5 ? mix(from, product, 2.0 * p) : mix(product, to, 2.0 * p - 1.0);
}
