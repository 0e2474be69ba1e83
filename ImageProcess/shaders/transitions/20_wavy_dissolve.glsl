// Wavy dissolve: linear cross-fade; each input is shifted in y by 0.03 x q x cos(10 (q + x)), q being p
// for input 0 and 1 - p for input 1.
vec2 shift(float q, float x) {
    return vec2(0.0, 0.03 * q * cos(10.0 * (q + x)));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec4 from = texture(iChannel[0], uv + shift(p, uv.x));
    vec4 to = texture(iChannel[1], uv + shift(1.0 - p, uv.x));
    fragColor = mix(from, to, p);
}
