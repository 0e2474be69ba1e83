// Wipe left: input 1 where 1 - x <= p; a hard edge moves from x = 1 to x = 0.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    fragColor = 1.0 - uv.x <= iProgress ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
