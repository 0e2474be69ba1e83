// Five-lobe iris: input 1 inside a five-lobed shape around the centre, radius p x (cos(5a) + 4) / 4 at
// angle a measured from +y (lobes along +y and every 72 degrees); hard edge.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 d = uv - 0.5;
    float a = atan(d.x, d.y);
    bool inside = length(d) < iProgress * (cos(5.0 * a) + 4.0) / 4.0;
    fragColor = inside ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
