// Wipe down: input 1 where 1 - y <= p; a hard edge moves from y = 1 to y = 0.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    fragColor = 1.0 - uv.y <= iProgress ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
