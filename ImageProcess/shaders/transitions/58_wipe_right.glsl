// Wipe right: input 1 where x <= p; a hard edge moves from x = 0 to x = 1.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    fragColor = uv.x <= iProgress ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
