// Wipe up: input 1 where y <= p; a hard edge moves from y = 0 to y = 1.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    fragColor = uv.y <= iProgress ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
